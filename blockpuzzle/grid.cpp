/*
 * Both scene steps are empty, so the component changes nothing.
 */
#include "blockpuzzle/grid.hpp"

void Grid::Start() {}

void Grid::Update() {}
