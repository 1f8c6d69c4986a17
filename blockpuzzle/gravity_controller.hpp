#pragma once
// GravityController: a placeholder of the bubble-shooter experiment with no steps at all.
#include "platform/engine/component.hpp"

class GravityController : public Component {};
