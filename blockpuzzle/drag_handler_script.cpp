#include "blockpuzzle/drag_handler_script.hpp"

#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/pointer_motion.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"

void DragHandlerScript::Awake() {
    rectTransform = &gameObject().rect;
    canvasGroup = gameObject().GetComponent<CanvasGroup>();
    if (!canvasGroup) canvasGroup = &gameObject().AddComponent<CanvasGroup>();
}

void DragHandlerScript::OnPointerDown(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnPointerDown " + BlockPuzzleText::Event(e));
    rectTransform->anchoredPosition += Vec2{0.0f, 150.0f};
    rectTransform->scale = {1.1f, 1.1f};
}

void DragHandlerScript::OnBeginDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnBeginDrag " + BlockPuzzleText::Event(e));
    canvasGroup->alpha = 0.9f;
    canvasGroup->blocksRaycasts = false;
    // Drawn over the other slots while it travels.
    if (GameObject* holder = gameObject().parent()) holder->SetAsLastSibling();
}

void DragHandlerScript::OnDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnDrag " + BlockPuzzleText::Event(e));
    rectTransform->anchoredPosition += PointerMotionInParent(gameObject(), e.delta);
}

void DragHandlerScript::OnEndDrag(const PointerEventData& e) {
    Log::Info("DragHandlerScript OnEndDrag " + BlockPuzzleText::Event(e));
    canvasGroup->alpha = 1.0f;
    canvasGroup->blocksRaycasts = true;
}
