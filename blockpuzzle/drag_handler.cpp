#include "blockpuzzle/drag_handler.hpp"

#include "blockpuzzle/controller.hpp"
#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/pointer_motion.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"

void DragHandler::Awake() {
    rectTransform_ = &gameObject().rect;
    canvasGroup_ = gameObject().GetComponent<CanvasGroup>();
    if (!canvasGroup_) canvasGroup_ = &gameObject().AddComponent<CanvasGroup>();
    initialLocalPosition_ = rectTransform_->anchoredPosition;
}

void DragHandler::OnPointerDown(const PointerEventData& e) {
    Log::Info("DragHandler OnPointerDown " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    rectTransform_->anchoredPosition += Offset;
    rectTransform_->scale = {2.33f, 2.33f};
}

void DragHandler::OnBeginDrag(const PointerEventData& e) {
    Log::Info("DragHandler OnBeginDrag " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    canvasGroup_->blocksRaycasts = false;
    // Drawn over the other slots while it travels.
    if (GameObject* holder = gameObject().parent()) holder->SetAsLastSibling();
}

void DragHandler::OnDrag(const PointerEventData& e) {
    Log::Info("DragHandler OnDrag " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    rectTransform_->anchoredPosition += PointerMotionInParent(gameObject(), e.delta);
}

void DragHandler::OnEndDrag(const PointerEventData& e) {
    Log::Info("DragHandler OnEndDrag " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    canvasGroup_->blocksRaycasts = true;
}

void DragHandler::OnPointerUp(const PointerEventData& e) {
    Log::Info("DragHandler OnPointerUp " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    rectTransform_->scale = {1.0f, 1.0f};
    rectTransform_->anchoredPosition = initialLocalPosition_;
    Log::Info("Block reset done");
    GameObject* o = controller.Get();
    Controller* c = o ? o->GetComponent<Controller>() : nullptr;
    if (!c) {
        Log::Error("DragHandler on \"" + gameObject().name + "\" has no controller with a Controller; set it in the scene");
        return;
    }
    c->BlockSpawn("BlockRight");
}
