/*
 * Builds the modal panel of a transaction list and the templates for its rows. The panel is
 * stacked from fixed heights in one window, then its spinner and scroll content are handed to the
 * Transactions component on the same panel and also returned to the caller. The templates hold
 * captions and placeholder dashes, and their cells are named so that values can be filled in
 * afterwards. Column positions are shared by agreement between the public row and the panel's
 * heads.
 */
#include "scenes/transaction_list_panels.hpp"

#include <utility>

#include "account/transactions.hpp"
#include "scenes/ui_factory.hpp"
#include "shell/loading.hpp"
#include "shell/ui_toggler.hpp"
#include "texts/screen_text.hpp"

namespace Scenes {

namespace {
const Color kInk = Color::Rgb(0x5A3A12);
const Color kPurple = Color::Rgb(0x8E5BD6);
const Color kClear{0, 0, 0, 0};

// The list's loading indicator, hidden: a spinner with a clear frame.
GameObject& Spinner(GameObject& parent, const std::string& name, Vec2 pos) {
    Image& back = MakePanel(parent, name, pos, {120, 120}, kClear, "");
    // Neither image takes presses, so the indicator does not block the list it lies over.
    back.raycastTarget = false;
    Image& spinner = MakePanel(back.gameObject(), "Spinner", {}, {80, 80}, kPurple, "spinner");
    spinner.raycastTarget = false;
    spinner.gameObject().AddComponent<Match3::Loading>();
    back.gameObject().SetActive(false);
    // The outer frame is returned, so switching it on or off takes the spinner inside along.
    return back.gameObject();
}
}  // namespace

Prefab UserTransactionRow() {
    return Prefab{"UserTransactionRow", [](GameObject& row) {
                      row.rect.size = {450, 196};
                      row.AddComponent<Image>().color = Color::White();
                      const std::pair<const char*, const char*> cells[] = {
                          {"TransactionIdPublic", "transaction_row_id"},
                          {"RedeemPoint", "transaction_row_points"},
                          {"Amount", "transaction_row_amount"},
                          {"PaymentAccount", "transaction_row_payment_account"},
                          {"SenderAccount", "transaction_row_sender"},
                          {"PaymentStatus", "transaction_row_status"},
                          {"PaymentCompleteDate", "transaction_row_paid_on"}};
                      // Seven lines, 26 apart, run from 78 down to -78. With half a line more at
                      // each end they fill 91 to -91, leaving 7 units of margin in the 196 high
                      // row; another cell needs a taller row and a new start.
                      float y = 78;
                      for (auto [name, caption] : cells) {
                          GameObject& cell = row.engine().CreateObject(name, &row);
                          cell.rect.anchoredPosition = {0, y};
                          cell.rect.size = {430, 26};
                          Text& left = MakeLabel(cell, "Left", "", {-105, 0}, {210, 26}, 17, Color::Rgb(0x7B6A55));
                          left.align = TextAlign::Left;
                          Match3::ShowTranslated(left, caption);
                          Text& right = MakeLabel(cell, "Right", "-", {105, 0}, {220, 26}, 18, kInk);
                          right.align = TextAlign::Right;
                          y -= 26;
                      }
                  }};
}

Prefab PublicTransactionRow() {
    return Prefab{"TransactionRow", [](GameObject& row) {
                      row.rect.size = {450, 40};
                      row.AddComponent<Image>().color = Color::White();
                      // Offsets and widths repeat those of the column heads in MakeListPanel, so
                      // change both together. Each x is a centre: the first column covers -225 to
                      // -75 and the next starts at -70, a gap of 5.
                      const struct {
                          const char* name;
                          float x, w;
                      } cells[] = {{"bKash", -150, 150}, {"Point", -20, 100}, {"Amount", 75, 80}, {"Date", 170, 100}};
                      for (const auto& c : cells) {
                          Image& cell = MakePanel(row, c.name, {c.x, 0}, {c.w, 36}, kClear, "");
                          cell.raycastTarget = false;
                          MakeLabel(cell.gameObject(), "Text", "-", {}, {c.w, 36}, 18, kInk);
                      }
                  }};
}

// The name goes to the template only; the layout callback captures nothing, so the row looks the
// same whatever it is called.
Prefab NoEntriesRow(const std::string& name) {
    return Prefab{name, [](GameObject& row) {
                      row.rect.size = {450, 60};
                      row.AddComponent<Image>().color = Color{255, 255, 255, 160};
                      Match3::ShowTranslated(MakeLabel(row, "Text", "", {}, {430, 50}, 22, Color::Rgb(0x7B6A55)),
                                             "transactions_none_yet");
                  }};
}

ListPanel MakeListPanel(GameObject& canvas, const std::string& name, Ref<Text>& title, Ref<Text>& intro,
                        bool columnHeads) {
    GameObject& panel = MakeModalPanel(canvas, name, {500, 840});
    // The result is dereferenced unchecked, which relies on MakeModalPanel naming its inner panel
    // "Window".
    GameObject& window = *panel.FindChild("Window");
    Text& titleLabel = MakeLabel(window, "Title", "", {0, 378}, {460, 50}, 30, kInk);
    titleLabel.bold = true;
    titleLabel.legacyBengali = true;
    title = &titleLabel;
    Text& introLabel = MakeLabel(window, "Intro", "", {0, 320}, {460, 60}, 19, kInk);
    introLabel.legacyBengali = true;
    intro = &introLabel;
    // Upper edge of the list when there are no heads; with them it is the centre line of the
    // heads.
    float top = 266;
    if (columnHeads) {
        const struct {
            const char* text;
            float x, w;
            const char* key;
        } heads[] = {{"bKash", -150, 150, "transactions_head_bkash"},
                     {"Beans", -20, 100, "transactions_head_points"},
                     {"Taka", 75, 80, "transactions_head_amount"},
                     {"Date", 170, 100, "transactions_head_date"}};
        for (const auto& h : heads) {
            Text& head = MakeLabel(window, std::string("Head") + h.text, h.text, {h.x, top}, {h.w, 30}, 19, kInk);
            head.bold = true;
            Match3::ShowTranslated(head, h.key);
        }
        // Heads 30 high centred on 266 reach down to 251, so the list starts at 241, 10 units
        // below them.
        top -= 25;
    }
    GameObject* body = nullptr;
    // The list then spans 241 to -320, 561 high and centred on -39.5, or 586 high and centred on
    // -27 without heads. The Close button's top edge is at -347, so the list stays clear of it.
    float bottom = -320;
    // Sets body to the scroll content; it is null until this call and is dereferenced below.
    MakeScrollView(window, "List", {0, (top + bottom) / 2}, {470, top - bottom}, body);
    GameObject& loading = Spinner(window, "LoadingIndicator", {0, (top + bottom) / 2});
    Button& close = MakeButton(window, "CloseButton", "Close", {0, -375}, {200, 56}, kPurple);
    Match3::ShowTranslatedCaption(close.gameObject(), "button_close");
    auto& toggler = panel.AddComponent<Match3::UIToggler>();
    toggler.theUI = panel.ref();
    toggler.pauseMusic = false;
    toggler.turnOnMusic = false;
    // The listener keeps a reference to the toggler, which sits on the panel that contains the
    // button, so the two belong to the same object tree.
    close.AddListener([&toggler] { toggler.hide(); });
    auto& list = panel.AddComponent<Match3::Transactions>();
    list.loadingUI = loading.ref();
    list.transactionsTableBody = body->ref();
    return {&panel, &loading, body};
}

}  // namespace Scenes
