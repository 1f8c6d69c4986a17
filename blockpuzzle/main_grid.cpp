/*
 * Fills the grid's object with cells made from one template and keeps a reference to each in a
 * table indexed by row and column. Start sizes the table before GenerateGrid fills it, and Cell
 * does its own bounds check when reading. posX and posY carry the last cell's offset out of the
 * loops to the centring step.
 */
#include "blockpuzzle/main_grid.hpp"

#include <algorithm>

#include "blockpuzzle/debug_text.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

void MainGrid::Start() {
    Log::Info("OKAY");
    // Negative dimensions become 0 here, since cast to an unsigned size they would turn huge.
    cells.assign(static_cast<std::size_t>(std::max(rows, 0)),
                  std::vector<ObjectRef>(static_cast<std::size_t>(std::max(columns, 0))));
    GenerateGrid();
}

void MainGrid::GenerateGrid() {
    if (gridSize <= 0.0f || columns < 1 || rows < 1) {
        Log::Error("Grid dimensions not set properly");
        return;
    }
    // front() is reached only when the row count matches, and rows is at least 1 by now.
    if (cells.size() != static_cast<std::size_t>(rows) ||
        cells.front().size() != static_cast<std::size_t>(columns))
        cells.assign(static_cast<std::size_t>(rows), std::vector<ObjectRef>(static_cast<std::size_t>(columns)));
    // Only rows sets the cell side: 658 / 9 is about 73.11.
    const float cell = gridSize / static_cast<float>(rows);
    Engine& engine = gameObject().engine();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            Log::Info(std::to_string(row) + " " + std::to_string(column));
            GameObject* o = engine.Instantiate(cellPrefab, &gameObject());
            // Set before the null test, so centring follows the planned layout even if a cell is
            // absent.
            posX = cell * static_cast<float>(column);
            posY = cell * static_cast<float>(row);
            if (!o) continue;  // the missing template has been reported
            o->rect.size = {cell, cell};
            o->rect.anchoredPosition = {posX, posY};
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = o->ref();
        }
    }
    Log::Info(std::to_string(posX));
    Log::Info(std::to_string(posY));
    Log::Info("Grid position: " + std::to_string(gameObject().rect.anchoredPosition.x));
    // With the defaults the last offset is 8 * 73.11 = 584.89, so the grid moves by about -292.44
    // on both axes.
    gameObject().rect.anchoredPosition += Vec2{posX > 0.0f ? -posX / 2.0f : 0.0f, posY > 0.0f ? -posY / 2.0f : 0.0f};
}

void MainGrid::BlockSpawn(int, std::string) {}

void MainGrid::OnDrop(const PointerEventData& e) {
    Log::Info("OnDrop");
    Log::Info(BlockPuzzleText::Event(e));
}

GameObject* MainGrid::Cell(int row, int column) const {
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= cells.size() ||
        static_cast<std::size_t>(column) >= cells[static_cast<std::size_t>(row)].size())
        return nullptr;
    return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].Get();
}
