/*
 * Two independent log lines, one per callback, with no state.
 */
#include "blockpuzzle/md.hpp"

#include "platform/engine/log.hpp"

void md::Start() { Log::Info("Start 11"); }

void md::OnPointerDown(const PointerEventData&) { Log::Info("OnMouseDown"); }
