#pragma once
// MainGrid of the block-puzzle prototype: lays out rows x columns square cells from a template
// at scene start, then shifts itself by half the last cell's offset so the cells are centred on
// where its anchor was. Cells are anchored at the grid's pivot, so the grid's own size is unused.
#include <string>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/object_ref.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/ui/pointer_events.hpp"

class MainGrid : public Component, public DropHandler {
public:
    int columns = 9;
    int rows = 9;
    float gridSize = 658.0f;  // the grid's height; the cell side is gridSize / rows
    Prefab cellPrefab;        // the cell, set in the scene

    void Start() override;
    /// Makes the cells (see the class comment); bad dimensions log an error and make nothing.
    void GenerateGrid();
    /// Kept for the scene's bindings; does nothing.
    void BlockSpawn(int count = 1, std::string theme = "wood");
    /// Something dropped on the grid: debug lines only.
    void OnDrop(const PointerEventData& e) override;

    /// The cell at [row, column], or nullptr outside the grid or before it is laid out.
    GameObject* Cell(int row, int column) const;

private:
    std::vector<std::vector<ObjectRef>> cells;  // [row][column]
    std::string theme = "wood";                 // no operation acts on it
    float posX = 0.0f, posY = 0.0f;             // anchored position of the cell placed last
    std::vector<int> blockShape;                // no operation uses it
};
