#pragma once
// The engine: owns the scene objects, runs one frame at a time (its phases and the component
// steps), and lends out the services components reach through it. Its own facilities are time,
// random, routines, timers, tweens and the main-loop executor; every other service (input, UI
// events, preferences, audio, HTTP, ...) is built elsewhere (App::Runtime) and handed in with
// Provide(), and the frame's phases that drive them are registered with AddFramePhase(). One
// Engine is current at a time (the newest alive); main thread only except MainLoopExecutor::Post.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/engine/executor.hpp"
#include "platform/engine/frame_phases.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/prefab.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/routine_scheduler.hpp"
#include "platform/engine/time_state.hpp"
#include "platform/engine/timer_queue.hpp"
#include "platform/engine/tween.hpp"

class Input;
class EventSystem;
class PreferenceStore;
class AudioBackend;
class HttpClient;

struct EngineConfig {
    std::uint64_t seed = 1;
    Vec2 canvasSize{540.0f, 960.0f};   // reference units of the portrait canvas
    Vec2 screenSize{540.0f, 960.0f};   // pixels; the canvas is scaled to fit and centred
};

using SceneBuilder = std::function<void(Engine&)>;

class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine. Asserts that one exists.
    static Engine& Current();
    static Engine* CurrentOrNull();

    // --- objects -------------------------------------------------------------------------
    /// A new, shown object under parent (nullptr: a scene root), as the last child.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Builds a copy of the template under parent and runs the creation steps of the new tree
    /// (unless a scene is being built, which does that when it is complete). nullptr for an empty
    /// template.
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent);
    /// Destroys the object and its descendants at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(ObjectRef object) { Destroy(object.Get()); }
    /// Keeps the object's root alive across scene loads.
    void DontDestroyOnLoad(GameObject* object);
    GameObject* Resolve(ObjectRef ref) const;
    const std::vector<GameObject*>& roots() const { return roots_; }
    /// Depth-first search from the roots for the first object with this name.
    GameObject* Find(std::string_view name) const;
    int ObjectCount() const { return liveObjects_; }

    // --- scenes ----------------------------------------------------------------------------
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const;
    /// Replaces the current scene: at the end of the frame when called during one, else now.
    /// An unknown name logs an error and changes nothing.
    bool LoadScene(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }

    // --- frames ----------------------------------------------------------------------------
    /// Runs one frame that advances game time by dt seconds.
    void Step(double dt);
    /// Runs n frames of dt each (headless tests and bots).
    void StepFrames(int n, double dt = 1.0 / 60.0);
    /// Runs frames of dt until at least `seconds` of game time have passed.
    void StepSeconds(double seconds, double dt = 1.0 / 60.0);
    /// Asks for an orderly exit; the frame loop of the application checks it.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// Adds a step to every frame: Begin phases run in registration order at the start of Step
    /// (after the frame's time is sampled), End phases after the routines, before deferred
    /// destroys and scene loads. `target` must outlive the engine or the phase's last frame.
    void AddFramePhase(FrameStage stage, std::string name, FramePhase::Run run, void* target);
    /// The same for a member function of target: `void T::Method()` or `void T::Method(double dt)`.
    template <auto Method, class T>
    void AddFramePhase(FrameStage stage, std::string name, T& target) {
        AddFramePhase(stage, std::move(name), &RunFramePhase<Method, T>, &target);
    }
    /// The names of the registered phases of a stage, in order.
    std::vector<std::string> FramePhaseNames(FrameStage stage) const;

    // --- services --------------------------------------------------------------------------
    const TimeState& time() const { return time_; }
    RandomSource& random() { return random_; }
    RoutineScheduler& routines() { return routines_; }
    TimerQueue& timers() { return timers_; }
    TweenRunner& tweens() { return tweens_; }
    MainLoopExecutor& executor() { return executor_; }

    /// Hands a service to the engine (not owned; it must outlive the engine's scene). A second
    /// Provide of the same type replaces the first; nullptr removes it.
    template <class T>
    void Provide(T* service) {
        services_[ServiceKey<T>()] = service;
        if constexpr (std::is_same_v<T, Input>) input_ = service;
        if constexpr (std::is_same_v<T, EventSystem>) events_ = service;
        if constexpr (std::is_same_v<T, PreferenceStore>) prefs_ = service;
        if constexpr (std::is_same_v<T, AudioBackend>) audio_ = service;
        if constexpr (std::is_same_v<T, HttpClient>) http_ = service;
    }
    /// A service handed in with Provide, or nullptr.
    template <class T>
    T* Service() const {
        auto it = services_.find(ServiceKey<T>());
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // The services every game needs; each asserts that it was provided.
    Input& input() { return Required(input_, "Input"); }
    EventSystem& events() { return Required(events_, "EventSystem"); }
    PreferenceStore& prefs() { return Required(prefs_, "PreferenceStore"); }
    AudioBackend& audio() { return Required(audio_, "AudioBackend"); }
    HttpClient& http() { return Required(http_, "HttpClient"); }

    Vec2 canvasSize() const { return config_.canvasSize; }
    Vec2 screenSize() const { return config_.screenSize; }
    void SetScreenSize(Vec2 pixels);
    float canvasScale() const;          // screen pixels per canvas unit
    Vec2 ScreenToCanvas(Vec2 pixels) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;

    /// Bumped whenever objects are created, destroyed, moved in the tree, shown or hidden.
    std::uint64_t structureVersion() const { return structureVersion_; }
    /// Every component of shown objects, in tree order (roots in order, parents before children).
    const std::vector<Component*>& ActiveComponents();

private:
    friend class GameObject;
    template <class T>
    static const void* ServiceKey() {
        static const char key = 0;  // one address per service type, in every translation unit
        return &key;
    }
    template <class T>
    static T& Required(T* service, const char* name) {
        if (!service) MissingService(name);
        return *service;
    }
    [[noreturn]] static void MissingService(const char* name);
    void RunPhases(FrameStage stage);
    void OnComponentAttached(GameObject& object, Component& c);
    void ActivateSubtree(GameObject& object);
    void DeactivateSubtree(GameObject& object);
    void DestroyNow(GameObject& object);
    void DoLoadScene(const std::string& name);
    void EndOfFrame();
    void Touch() { ++structureVersion_; }

    struct Slot {
        std::unique_ptr<GameObject> object;
        std::uint32_t generation = 0;
    };

    EngineConfig config_;
    Engine* previous_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<GameObject*> roots_;
    int liveObjects_ = 0;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> activeComponents_;
    std::uint64_t activeComponentsVersion_ = ~0ull;
    std::uint64_t structureVersion_ = 0;
    int constructing_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;

    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;

    TimeState time_;
    RandomSource random_;
    RoutineScheduler routines_;
    TimerQueue timers_;
    TweenRunner tweens_;
    MainLoopExecutor executor_;

    std::vector<FramePhase> beginPhases_, endPhases_;
    std::vector<std::string> beginPhaseNames_, endPhaseNames_;
    std::unordered_map<const void*, void*> services_;
    Input* input_ = nullptr;
    EventSystem* events_ = nullptr;
    PreferenceStore* prefs_ = nullptr;
    AudioBackend* audio_ = nullptr;
    HttpClient* http_ = nullptr;
};
