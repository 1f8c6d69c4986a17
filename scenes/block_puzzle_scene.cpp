/*
 * Builds the block puzzle scene: a scaled stage with the board grid, three drop slots, and a tray
 * of small shapes. One list of block templates goes to both Controller and Spawn, while the tray
 * has smaller templates with another drag component. Slots need a reference to the spawner, and
 * Controller and Spawn need references to the slots, so the bare objects come first and their
 * components are added once the slots exist.
 */
#include <string>
#include <utility>
#include <vector>

#include "blockpuzzle/block_manager.hpp"
#include "blockpuzzle/controller.hpp"
#include "blockpuzzle/conveyor_starter.hpp"
#include "blockpuzzle/drag_handler.hpp"
#include "blockpuzzle/drag_handler_script.hpp"
#include "blockpuzzle/drop_block.hpp"
#include "blockpuzzle/main_grid.hpp"
#include "blockpuzzle/spawn.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/canvas_group.hpp"
#include "scenes/scene_catalog.hpp"
#include "scenes/ui_factory.hpp"

namespace Scenes {

namespace {

// The prototype is laid out on a 1080 x 1920 stage drawn at half size on the 540 x 960 canvas.
constexpr float kStageScale = 0.5f;
// The longest shapes take three squares, 168 units, which fits a slot of 300 by 270.
constexpr float kSlotSquare = 56.0f;  // side of a block's square in a slot
// A tray square grows by 2.33 when pressed, to about the grid's cell (658 / 9).
constexpr float kTraySquare = 658.0f / 9.0f / 2.33f;

struct Shape {
    const char* name;
    std::vector<std::pair<int, int>> squares;  // (column, row), row 0 at the bottom
    std::uint32_t color;
};

// The order matters: BuildBlockPuzzle takes entries 2 to 4 for the tray by index, so the list must
// keep at least five shapes. Each shape starts at column 0 and row 0, which BlockTemplate counts
// on when it works out the size.
const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = {
        {"Line", {{0, 0}, {1, 0}, {2, 0}}, 0xF08A24},
        {"Square", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 0xF2C230},
        {"Ell", {{0, 0}, {1, 0}, {0, 1}, {0, 2}}, 0x3D8BFD},
        {"Tee", {{0, 0}, {1, 0}, {2, 0}, {1, 1}}, 0xA25DDC},
        {"Zig", {{0, 0}, {1, 0}, {1, 1}, {2, 1}}, 0x30A46C},
    };
    return shapes;
}

// Script is used for the blocks in the slots, Handler for those in the tray. The controller
// reference given to BlockTemplate has an effect with Handler alone.
enum class Drag { Script, Handler };

// A block: a transparent rectangle over its squares that catches the pointer, a UI group, and the
// drag component; its squares are drawn as children.
Prefab BlockTemplate(const Shape& shape, float square, Drag drag, ObjectRef controller, Vec2 position) {
    // The captures are by value because the function runs when a block is made, which can be after
    // the arguments of this call are gone.
    return Prefab{"Block" + std::string(shape.name), [shape, square, drag, controller, position](GameObject& o) {
                      // The size is the highest index plus one in each direction. Zig reaches
                      // column 2 and row 1, so it has 3 columns and 2 rows, and measures 168 by
                      // 112 with squares of 56.
                      int columns = 0, rows = 0;
                      for (auto [c, r] : shape.squares) {
                          columns = std::max(columns, c + 1);
                          rows = std::max(rows, r + 1);
                      }
                      o.tag = "block";
                      o.rect.size = {square * static_cast<float>(columns), square * static_cast<float>(rows)};
                      o.rect.anchoredPosition = position;
                      o.AddComponent<Image>().color = Color{0, 0, 0, 0};
                      o.AddComponent<CanvasGroup>();
                      if (drag == Drag::Script) {
                          o.AddComponent<DragHandlerScript>();
                      } else {
                          o.AddComponent<DragHandler>().controller = controller;
                      }
                      for (auto [c, r] : shape.squares) {
                          // Centres the squares on the block's middle. With three columns of 56
                          // the x positions are -56, 0 and 56; with two rows the y positions are
                          // -28 and 28.
                          Vec2 at{(static_cast<float>(c) - (static_cast<float>(columns) - 1.0f) / 2.0f) * square,
                                  (static_cast<float>(r) - (static_cast<float>(rows) - 1.0f) / 2.0f) * square};
                          // Each square is drawn 4 units smaller than its place, which leaves a
                          // thin gap between neighbours.
                          Image& sq = MakePanel(o, "Square", at, {square - 4.0f, square - 4.0f},
                                                Color::Rgb(shape.color), "cell");
                          // The squares must not catch the pointer, so that a press lands on the
                          // block itself, where the drag component is.
                          sq.raycastTarget = false;
                      }
                  }};
}

GameObject& Slot(GameObject& stage, const std::string& name, float x, ObjectRef spawner) {
    // With centres 340 apart and a width of 300, neighbouring slots have 40 units between them,
    // and the outer ones end at 490 of the stage's 540.
    Image& img = MakePanel(stage, name, {x, -430.0f}, {300.0f, 270.0f}, Color{255, 244, 220, 70}, "panel");
    img.gameObject().AddComponent<DropBlock>().spawnGameObject = spawner;
    return img.gameObject();
}

}  // namespace

void BuildBlockPuzzle(Engine& engine) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x3B2A1E), "background");

    GameObject& stage = engine.CreateObject("Stage", &canvas);
    stage.rect.size = {1080.0f, 1920.0f};
    // Positions under the stage are in its own units: the title's y of 790 comes out at 395 on the
    // canvas.
    stage.rect.scale = {kStageScale, kStageScale};

    Text& title = MakeLabel(stage, "Title", "Block Puzzle", {0, 790}, {900, 110}, 84, Color::Rgb(0xF7C948));
    title.bold = true;
    MakeLabel(stage, "Hint", "Drag a block to another slot, or out onto the board", {0, 690}, {900, 60}, 40, Color::Rgb(0xE8D8C0));

    // The wooden board under the grid; the grid centres its cells on its own anchor.
    const Vec2 boardCentre{0.0f, 200.0f};
    // The board is decoration and lets the pointer through.
    MakePanel(stage, "Board", boardCentre, {700, 700}, Color::Rgb(0x8A5A2B), "wood").raycastTarget = false;
    GameObject& gridObject = engine.CreateObject("Grid", &stage);
    gridObject.rect.anchoredPosition = boardCentre;
    gridObject.rect.size = {0.0f, 0.0f};
    auto& grid = gridObject.AddComponent<MainGrid>();
    grid.cellPrefab = Prefab{"Cell", [](GameObject& o) {
                                 o.tag = "cell";
                                 Image& img = o.AddComponent<Image>();
                                 img.sprite = "wood";
                                 img.color = Color::Rgb(0xE0B47A);
                             }};

    // Created without components at first, because the slots and block templates below already
    // need references to these two objects.
    GameObject& controllerObject = engine.CreateObject("Controller", &stage);
    GameObject& spawnerObject = engine.CreateObject("Spawner", &stage);
    GameObject& left = Slot(stage, "LeftSlot", -340.0f, spawnerObject.ref());
    GameObject& middle = Slot(stage, "MiddleSlot", 0.0f, spawnerObject.ref());
    GameObject& right = Slot(stage, "RightSlot", 340.0f, spawnerObject.ref());

    std::vector<Prefab> slotBlocks;
    // The empty position puts a block at the centre of its parent.
    for (const Shape& s : Shapes())
        slotBlocks.push_back(BlockTemplate(s, kSlotSquare, Drag::Script, controllerObject.ref(), {}));
    auto& controller = controllerObject.AddComponent<Controller>();
    controller.blockPrefab = slotBlocks;
    controller.leftBlock = left.ref();
    controller.middleBlock = middle.ref();
    controller.rightBlock = right.ref();
    auto& spawn = spawnerObject.AddComponent<Spawn>();
    spawn.blockPrefab = slotBlocks;
    spawn.LeftBlock = left.ref();
    spawn.middleBlock = middle.ref();
    spawn.rightBlock = right.ref();
    engine.CreateObject("ConveyorStarter", &stage).AddComponent<ConveyorStarter>().controller =
        controllerObject.ref();

    // A tray of three small shapes: pressed, one grows to the grid's size; let go, it returns and
    // feeds the conveyor. It stays in the tray: the slots do not take it.
    MakeLabel(stage, "TrayHint", "Hold a shape below to see it at the board's size; it stays here", {0, -640}, {1000, 50}, 34,
              Color::Rgb(0xE8D8C0));
    GameObject& tray = engine.CreateObject("Tray", &stage);
    tray.rect.anchoredPosition = {0.0f, -760.0f};
    auto& manager = tray.AddComponent<BlockManager>();
    // Drops whatever entries the list starts with, so that the tray holds just the three added
    // below.
    manager.blocks.clear();
    // A tray square is about 31.4 units, so a shape three squares wide grows from about 94 to 219
    // when pressed, still less than the 260 between places.
    const float trayX[] = {-260.0f, 0.0f, 260.0f};
    // The offset of 2 picks Ell, Tee and Zig, at x -260, 0 and 260.
    for (int i = 0; i < 3; ++i)
        manager.blocks.push_back(BlockTemplate(Shapes()[static_cast<std::size_t>(i + 2)], kTraySquare, Drag::Handler,
                                               controllerObject.ref(), {trayX[i], 0.0f}));

    // Goes on the canvas, not the stage, so the stage's half scale does not apply to it.
    AddHomeButton(canvas);
}

}  // namespace Scenes
