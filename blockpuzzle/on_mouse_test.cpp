/*
 * Logs the pointer steps its object receives; the event data is ignored and nothing is stored.
 */
#include "blockpuzzle/on_mouse_test.hpp"

#include "platform/engine/log.hpp"

void OnMouseTest::OnPointerDown(const PointerEventData&) { Log::Info("OnMouseDown"); }

void OnMouseTest::OnDrag(const PointerEventData&) { Log::Info("OnMouseDrag"); }

void OnMouseTest::OnPointerUp(const PointerEventData&) { Log::Info("OnMouseUp: Drag ended!"); }
