#include "blockpuzzle/drag_handler_script.hpp"

#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/pointer_motion.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"

void DragHandlerScript::Awake() {
    rectTransform_ = &gameObject().rect;
    canvasGroup_ = gameObject().GetComponent<CanvasGroup>();
    if (!canvasGroup_) canvasGroup_ = &gameObject().AddComponent<CanvasGroup>();
}

void DragHandlerScript::OnPointerDown(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnPointerDown " + BlockPuzzleText::Event(e));
    rectTransform_->anchoredPosition += Vec2{0.0f, 150.0f};
    rectTransform_->scale = {1.1f, 1.1f};
}

void DragHandlerScript::OnBeginDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnBeginDrag " + BlockPuzzleText::Event(e));
    canvasGroup_->alpha = 0.9f;
    canvasGroup_->blocksRaycasts = false;
    // Drawn over the other slots while it travels.
    if (GameObject* holder = gameObject().parent()) holder->SetAsLastSibling();
}

void DragHandlerScript::OnDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnDrag " + BlockPuzzleText::Event(e));
    rectTransform_->anchoredPosition += PointerMotionInParent(gameObject(), e.delta);
}

void DragHandlerScript::OnEndDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnEndDrag " + BlockPuzzleText::Event(e));
    canvasGroup_->alpha = 1.0f;
    canvasGroup_->blocksRaycasts = true;
}
