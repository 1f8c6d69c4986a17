/*
 * Tracks the shown modal panels in one list and keeps a cover on the banner of each engine that
 * has one. Enabling adds the panel and covers, each frame covers again, and disabling uncovers
 * once no panel of that engine is left.
 */
#include "shell/modal_shade.hpp"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/ui/widgets.hpp"

namespace {
// One list for the whole process, created on first use.
std::vector<const ModalShade*>& Open() {
    static std::vector<const ModalShade*> open;
    return open;
}
}  // namespace

int ModalShade::OpenCount() { return static_cast<int>(Open().size()); }

void ModalShade::OnEnable() {
    if (std::find(Open().begin(), Open().end(), this) == Open().end()) Open().push_back(this);
    CoverBanner(gameObject().engine(), true);
}

void ModalShade::OnDisable() {
    // Removes this panel first, or the loop below would find it and keep the cover.
    Open().erase(std::remove(Open().begin(), Open().end(), this), Open().end());
    Engine& engine = gameObject().engine();
    // Another shown panel of this engine keeps the cover.
    for (const ModalShade* s : Open())
        if (&s->gameObject().engine() == &engine) return;
    CoverBanner(engine, false);
}

void ModalShade::Update() { CoverBanner(gameObject().engine(), true); }

void ModalShade::CoverBanner(Engine& engine, bool cover) {
    for (GameObject* root : engine.roots()) {
        if (root->name != kBannerName || root->pendingDestroy()) continue;
        GameObject* dim = root->FindChild(kCoverName);
        if (!dim) {
            // Uncovering never creates a cover just to hide it.
            if (!cover) continue;
            dim = &engine.CreateObject(kCoverName, root);
            dim->rect.size = root->rect.size;
            Image& img = dim->AddComponent<Image>();
            img.color = Color{0, 0, 0, 150};  // the shade's own dimming
        }
        // Follows a banner whose size has changed.
        dim->rect.size = root->rect.size;
        if (dim->activeSelf() != cover) dim->SetActive(cover);
        // Stays above children the banner gained since the last frame.
        if (cover) dim->SetAsLastSibling();
    }
}
