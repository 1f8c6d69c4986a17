/*
 * Defines Start and Update with empty bodies, so neither changes any state.
 */
#include "blockpuzzle/block.hpp"

void Block::Start() {}

void Block::Update() {}
