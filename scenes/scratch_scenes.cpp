// The scenes of the early experiments: "FlappyBirdPink" (an endless scrolling landscape and the
// tween demonstration) and "BubbleShooter" (falling bubbles under 2-D physics and the placeholders).
#include <string>

#include "blockpuzzle/block.hpp"
#include "blockpuzzle/bubble_shooter/game.hpp"
#include "blockpuzzle/bubble_shooter/game_over.hpp"
#include "blockpuzzle/bubble_shooter/settings.hpp"
#include "blockpuzzle/gravity_controller.hpp"
#include "blockpuzzle/grid.hpp"
#include "blockpuzzle/md.hpp"
#include "blockpuzzle/on_mouse_test.hpp"
#include "blockpuzzle/repeating.hpp"
#include "blockpuzzle/scrolling.hpp"
#include "blockpuzzle/tween.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics2d/box_collider2d.hpp"
#include "platform/physics2d/rigidbody2d.hpp"
#include "scenes/scene_catalog.hpp"
#include "scenes/ui_factory.hpp"

namespace Scenes {

namespace {

// Physics works in metres: the world frame draws one unit as 50 canvas units, with its origin at
// the canvas centre, so the 540 x 960 canvas is 10.8 x 19.2 units.
constexpr float kUnit = 50.0f;
constexpr float kTileWidth = 10.8f;

GameObject& WorldFrame(GameObject& canvas) {
    GameObject& world = canvas.engine().CreateObject("World", &canvas);
    world.rect.size = {0.0f, 0.0f};
    world.rect.scale = {kUnit, kUnit};
    return world;
}

// A background tile: kinematic, so it drifts at the velocity scrolling gives it and nothing
// pushes it; a hair wider than its collider so that two tiles never show a seam.
void BackgroundTile(GameObject& world, const std::string& name, float x) {
    Image& img = MakePanel(world, name, {x, 0.0f}, {kTileWidth + 0.04f, 19.2f}, Color::White(), "landscape");
    img.raycastTarget = false;
    GameObject& o = img.gameObject();
    o.AddComponent<Rigidbody2D>().bodyType = BodyType::Kinematic;
    o.AddComponent<BoxCollider2D>().size = {kTileWidth, 19.2f};
    o.AddComponent<scrolling>();
    o.AddComponent<Repeating>();
}

GameObject& Bubble(GameObject& parent, const std::string& name, Vec2 at, float size, Color color) {
    Image& img = MakePanel(parent, name, at, {size, size}, color, "ball");
    return img.gameObject();
}

}  // namespace

void BuildFlappyBirdPink(Engine& engine) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    GameObject& world = WorldFrame(canvas);
    BackgroundTile(world, "Background1", 0.0f);
    BackgroundTile(world, "Background2", kTileWidth);

    Text& title = MakeLabel(canvas, "Title", "Flappy Bird Pink", {0, 340}, {500, 70}, 48, Color::Rgb(0xC2185B));
    title.bold = true;
    MakeLabel(canvas, "Hint", "Tap a perch to send the bird there", {0, 290}, {500, 36}, 24,
              Color::Rgb(0x6A1B4D));

    // The tween demonstration: each perch bounces the bird to itself; the bird says when it is pressed.
    GameObject& bird = Bubble(canvas, "Bird", {-160, 40}, 64, Color::Rgb(0xFF6FB5));
    bird.AddComponent<md>();
    const Vec2 perches[] = {{-160, 40}, {40, 160}, {170, -60}};
    int i = 0;
    for (Vec2 p : perches) {
        // A generous transparent target where the bird sits, with its wooden bar under the bird.
        Image& perch = MakePanel(canvas, "Perch" + std::to_string(++i), p, {96, 96}, Color{0, 0, 0, 0}, "");
        perch.gameObject().AddComponent<tween>().ball = bird.ref();
        MakePanel(perch.gameObject(), "Wood", {0, -42}, {100, 18}, Color::Rgb(0x8A5A2B), "wood").raycastTarget = false;
    }
    bird.SetAsLastSibling();
    AddHomeButton(canvas);
}

void BuildBubbleShooter(Engine& engine) {
    AddAudioManager(engine);
    GameObject& canvas = MakeCanvas(engine, "Canvas");
    MakePanel(canvas, "Background", {0, 0}, {540, 960}, Color::Rgb(0x1B2A4A), "background");
    Text& title = MakeLabel(canvas, "Title", "Bubble Shooter", {0, 340}, {500, 70}, 48, Color::Rgb(0xF7C948));
    title.bold = true;
    MakeLabel(canvas, "Hint", "Tap a top bubble to shoot there", {0, 290}, {500, 36}, 24, Color::Rgb(0xD8CCF0));

    // The placeholders of the experiment.
    GameObject& game = engine.CreateObject("Game", &canvas);
    game.AddComponent<BubbleShooter::Game>();
    game.AddComponent<BubbleShooter::GameOver>();
    game.AddComponent<BubbleShooter::Settings>();
    game.AddComponent<Grid>();
    game.AddComponent<GravityController>();

    // Bubbles falling onto a floor under gravity; box colliders, so they stack like crates.
    GameObject& world = WorldFrame(canvas);
    // Floor and shooter clear of the banner strip along the bottom edge (the lowest 56 units).
    Image& floor = MakePanel(world, "Floor", {0.0f, -6.8f}, {10.8f, 0.6f}, Color::Rgb(0x3D4F7A), "panel");
    floor.gameObject().AddComponent<BoxCollider2D>();
    for (float x : {-5.7f, 5.7f}) {  // walls just outside the screen's edges
        GameObject& wall = engine.CreateObject(x < 0 ? "LeftWall" : "RightWall", &world);
        wall.rect.anchoredPosition = {x, 0.0f};
        wall.rect.size = {0.6f, 19.2f};
        wall.AddComponent<BoxCollider2D>();
    }
    const Color colors[] = {Color::Rgb(0xE53950), Color::Rgb(0x3D8BFD), Color::Rgb(0x30A46C), Color::Rgb(0xF2C230),
                            Color::Rgb(0xA25DDC)};
    int n = 0;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 7; ++column) {
            float x = -3.9f + 1.3f * static_cast<float>(column) + (row % 2 ? 0.45f : 0.0f);
            GameObject& b = Bubble(world, "Bubble" + std::to_string(++n), {x, 1.5f + 1.4f * static_cast<float>(row)},
                                   1.1f, colors[(row * 7 + column) % 5]);
            b.GetComponent<Image>()->raycastTarget = false;
            b.AddComponent<Rigidbody2D>().fixedRotation = true;
            b.AddComponent<BoxCollider2D>().size = {1.0f, 1.0f};
            b.AddComponent<Block>();
        }

    // The shooter bubble: targets along the top bounce it there (the tween demonstration); it
    // reports its own presses, drags and releases.
    GameObject& shooter = Bubble(canvas, "Shooter", {0, -372}, 60, Color::Rgb(0xFF6FB5));
    shooter.AddComponent<OnMouseTest>();
    float x = -180;
    for (int t = 0; t < 4; ++t, x += 120) {
        GameObject& target = Bubble(canvas, "Target" + std::to_string(t + 1), {x, 220}, 56, colors[t]);
        target.AddComponent<tween>().ball = shooter.ref();
    }
    shooter.SetAsLastSibling();
    AddHomeButton(canvas);
}

}  // namespace Scenes
