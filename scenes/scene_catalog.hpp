#pragma once
// The scenes of the game, registered by name: "Home", "Match3", "BlockPuzzle", "BubbleShooter",
// "FlappyBirdPink".
class Engine;
class GameObject;

namespace Scenes {
void RegisterAll(Engine& engine);
// Each builder lays out one scene into the engine (called by the engine on load).
void BuildHome(Engine& engine);
void BuildMatch3(Engine& engine);
void BuildEmptyScene(Engine& engine);
void BuildBlockPuzzle(Engine& engine);
void BuildFlappyBirdPink(Engine& engine);
void BuildBubbleShooter(Engine& engine);
/// The "Home" button (top left) that returns to the home scene.
void AddHomeButton(GameObject& canvas);
/// The audio manager object with the four named sounds; every scene brings one (copies destroy
/// themselves, so the first stays for the whole run).
void AddAudioManager(Engine& engine);
}  // namespace Scenes
