#pragma once
// The scenes of the game, registered by name: "Home", "Match3", "BlockPuzzle", "BubbleShooter",
// "FlappyBirdPink".
#include "scenes/game_settings.hpp"

class BackKey;
class Engine;
class GameObject;

namespace Scenes {
/// Registers every scene; the builders copy what they need of `settings` into their components.
void RegisterAll(Engine& engine, const GameSettings& settings = {});
// Each builder lays out one scene into the engine (called by the engine on load).
void BuildHome(Engine& engine, const GameSettings& settings);
void BuildMatch3(Engine& engine, const GameSettings& settings);
/// The first-run bootstrap and device tokens; every scene with an account has one.
void AddManager(GameObject& canvas, const GameSettings& settings);
void BuildEmptyScene(Engine& engine);
void BuildBlockPuzzle(Engine& engine);
void BuildFlappyBirdPink(Engine& engine);
void BuildBubbleShooter(Engine& engine);
/// The "Home" button (top left) that returns to the home scene, and the screen's back key
/// (Escape), to which the builder adds the screen's closable panels.
BackKey& AddHomeButton(GameObject& canvas);
/// The audio manager object with the four named sounds; every scene brings one (copies destroy
/// themselves, so the first stays for the whole run).
void AddAudioManager(Engine& engine);
}  // namespace Scenes
