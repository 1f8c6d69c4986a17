/*
 * Moves and scales a block through its press, drag and release. Awake stores the pointers the
 * other handlers use without a null test, and the position a release returns to. The press and the
 * drag steps add to the anchored position, while the release overwrites it, so no running total
 * has to be undone.
 */
#include "blockpuzzle/drag_handler.hpp"

#include "blockpuzzle/controller.hpp"
#include "blockpuzzle/debug_text.hpp"
#include "blockpuzzle/pointer_motion.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"

void DragHandler::Awake() {
    rectTransform = &gameObject().rect;
    canvasGroup = gameObject().GetComponent<CanvasGroup>();
    if (!canvasGroup) canvasGroup = &gameObject().AddComponent<CanvasGroup>();
    // Taken once, before a press can add Offset, so it stays the unlifted place for the object's
    // whole life.
    initialLocalPosition = rectTransform->anchoredPosition;
}

void DragHandler::OnPointerDown(const PointerEventData& e) {
    Log::Info("DragHandler OnPointerDown " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    rectTransform->anchoredPosition += Offset;
    rectTransform->scale = {2.33f, 2.33f};
}

void DragHandler::OnBeginDrag(const PointerEventData& e) {
    Log::Info("DragHandler OnBeginDrag " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    // With the block out of the raycasts, the pointer can hit what lies beneath it; OnEndDrag
    // turns this back on.
    canvasGroup->blocksRaycasts = false;
    // Drawn over the other slots while it travels.
    if (GameObject* holder = gameObject().parent()) holder->SetAsLastSibling();
}

void DragHandler::OnDrag(const PointerEventData& e) {
    Log::Info("DragHandler OnDrag " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    rectTransform->anchoredPosition += PointerMotionInParent(gameObject(), e.delta);
}

void DragHandler::OnEndDrag(const PointerEventData& e) {
    Log::Info("DragHandler OnEndDrag " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    canvasGroup->blocksRaycasts = true;
}

void DragHandler::OnPointerUp(const PointerEventData& e) {
    Log::Info("DragHandler OnPointerUp " + BlockPuzzleText::Event(e));
    if (placedOnGrid) return;
    rectTransform->scale = {1.0f, 1.0f};
    // The reset comes before the controller lookup, so the block is back in place even when the
    // lookup fails.
    rectTransform->anchoredPosition = initialLocalPosition;
    Log::Info("Block reset done");
    GameObject* o = controller.Get();
    Controller* c = o ? o->GetComponent<Controller>() : nullptr;
    if (!c) {
        Log::Error("DragHandler on \"" + gameObject().name + "\" has no controller with a Controller; set it in the scene");
        return;
    }
    c->BlockSpawn("BlockRight");
}
