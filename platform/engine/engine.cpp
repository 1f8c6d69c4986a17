/*
 * Owns scene objects in reusable slots, runs the life steps of their components and advances them
 * frame by frame. Awake and OnEnable run as soon as an object is live or, while constructing_ is
 * above zero, once the tree being built is complete; Start waits in pendingStart_ for the start
 * loop of Step. Destroys are queued, as are scene loads asked for during a frame, and EndOfFrame
 * carries them out after the last phase, so component pointers held by the passes of Step stay
 * valid. Changes to the tree bump structureVersion_, which tells ActiveComponents that its cached
 * list is stale.
 */
#include "platform/engine/engine.hpp"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/engine/log.hpp"

namespace {
Engine* g_current = nullptr;
// Generations are unique for the whole process, so that a handle kept from an earlier engine (a
// test's) never names an object of a later one.
std::atomic<std::uint32_t> g_nextGeneration{1};
}  // namespace

GameObject* ObjectRef::Get() const {
    Engine* e = g_current;
    return e && generation ? e->Resolve(*this) : nullptr;
}

Engine& Engine::Current() {
    if (!g_current) {
        std::fputs("No Engine exists: create one before using scene objects or their services\n", stderr);
        std::abort();
    }
    return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

Engine::Engine(EngineConfig config) : config_(config), previous_(g_current), random_(config.seed) {
    routines_.SetClock(&time_);
    g_current = this;
}

void Engine::MissingService(const char* name) {
    std::fprintf(stderr,
                 "No %s was handed to the engine: build the engine through App::Runtime (or provide one "
                 "with Engine::Provide before the scene loads)\n",
                 name);
    std::abort();
}

void Engine::AddFramePhase(FrameStage stage, std::string name, FramePhase::Run run, void* target) {
    (stage == FrameStage::Begin ? beginPhases_ : endPhases_).push_back({run, target});
    (stage == FrameStage::Begin ? beginPhaseNames_ : endPhaseNames_).push_back(std::move(name));
}

std::vector<std::string> Engine::FramePhaseNames(FrameStage stage) const {
    return stage == FrameStage::Begin ? beginPhaseNames_ : endPhaseNames_;
}

void Engine::RunPhases(FrameStage stage) {
    for (const FramePhase& p : stage == FrameStage::Begin ? beginPhases_ : endPhases_) p.run(p.target, time_);
}

Engine::~Engine() {
    Engine* current = g_current;
    g_current = this;  // the components' destroy steps may use the engine's services
    // Keeps anything created or shown by a destroy step from being activated while the tree is
    // taken down.
    ++constructing_;
    auto roots = roots_;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyNow(**it);
    --constructing_;
    // Engines normally end in the reverse order of their making; if a newer one is current, it stays.
    g_current = current == this ? previous_ : current;
}

// --- objects ---------------------------------------------------------------------------------

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    std::uint32_t index;
    // A freed slot is reused with a fresh generation: if slot 3 held generation 7 and is refilled
    // as 12, a kept ref {3, 7} no longer matches in Resolve.
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.generation = g_nextGeneration++;
    slot.object.reset(new GameObject(*this, ObjectRef{index, slot.generation}, std::move(name)));
    GameObject* o = slot.object.get();
    o->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(o);
    ++liveObjects_;
    Touch();
    return *o;
}

GameObject* Engine::Instantiate(const Prefab& prefab, GameObject* parent) {
    if (!prefab) {
        Log::Error("Instantiate was given an empty object template; set it in the scene");
        return nullptr;
    }
    // A counter and not a flag, since a template's build may itself instantiate others: only the
    // outermost call, back at zero, activates the tree, and inside a scene build none does.
    ++constructing_;
    GameObject& o = CreateObject(prefab.name, parent);
    prefab.build(o);
    --constructing_;
    if (constructing_ == 0 && o.activeInHierarchy()) ActivateSubtree(o);
    return &o;
}

void Engine::Destroy(GameObject* object) {
    if (!object || object->pendingDestroy_) return;
    object->pendingDestroy_ = true;
    destroyQueue_.push_back(object);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    root->persistent_ = true;
}

GameObject* Engine::Resolve(ObjectRef ref) const {
    if (ref.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[ref.index];
    return s.generation == ref.generation ? s.object.get() : nullptr;
}

GameObject* Engine::Find(std::string_view name) const {
    for (GameObject* r : roots_) {
        if (r->name == name) return r;
        if (GameObject* d = r->FindDescendant(name)) return d;
    }
    return nullptr;
}

void Engine::OnComponentAttached(GameObject& object, Component& c) {
    Touch();
    if (constructing_ > 0 || !object.activeInHierarchy()) return;
    c.awoken_ = true;
    c.Awake();
    // Awake may have hidden the object, or hidden and shown it again, in which case
    // ActivateSubtree has already run OnEnable.
    if (object.activeInHierarchy() && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
    }
    pendingStart_.push_back(&c);
}

void Engine::ActivateSubtree(GameObject& object) {
    if (!object.activeInHierarchy()) return;
    // Index loops: Awake and OnEnable may add components or children.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
            if (!c->started_) pendingStart_.push_back(c);
        }
        // Awake may have hidden this object or a parent; the remaining components then wait for
        // the next showing.
        if (!object.activeInHierarchy()) return;
        if (!c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->OnEnable();
        }
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        GameObject* child = object.children_[i];
        if (child->active_) ActivateSubtree(*child);
    }
}

// Children whose own flag is off are skipped: they were hidden before and had their OnDisable
// then. The timer queue is not touched here; DestroyNow cancels the timers.
void Engine::DeactivateSubtree(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        if (!c->enabledCalled_) continue;
        c->enabledCalled_ = false;
        c->OnDisable();
        routines_.StopAll(c);
    }
    for (std::size_t i = 0; i < object.children_.size(); ++i) {
        GameObject* child = object.children_[i];
        if (child->active_) DeactivateSubtree(*child);
    }
}

void Engine::DestroyNow(GameObject& object) {
    if (object.activeInHierarchy()) DeactivateSubtree(object);
    // Children go first, last to first, so a parent's OnDestroy runs after theirs. The copy is
    // needed because each child erases itself from children_.
    auto children = object.children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyNow(**it);
    for (auto& c : object.components_) {
        if (c->awoken_) c->OnDestroy();
        // Routines, timers and pendingStart_ refer to components by plain pointer, so they must
        // forget this one before it is freed. The cached component list is left stale, and Touch
        // below makes the next ActiveComponents call rebuild it.
        routines_.StopAll(c.get());
        timers_.CancelAll(c.get());
        std::erase(pendingStart_, c.get());
    }
    std::erase(object.parent_ ? object.parent_->children_ : roots_, &object);
    std::erase(destroyQueue_, &object);
    ObjectRef ref = object.ref_;
    Slot& slot = slots_[ref.index];
    slot.generation = 0;
    // The slot is emptied and given back before the object's destructor runs, so a component
    // destructor that resolves this handle gets nullptr.
    std::unique_ptr<GameObject> dying = std::move(slot.object);
    freeSlots_.push_back(ref.index);
    --liveObjects_;
    Touch();
    dying.reset();
}

// --- scenes ----------------------------------------------------------------------------------

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

bool Engine::HasScene(const std::string& name) const { return scenes_.count(name) > 0; }

bool Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        Log::Error("Scene \"" + name + "\" is not registered; check its name and letter case");
        return false;
    }
    // During a frame only the name is kept, and a later call in the same frame replaces it.
    if (inFrame_)
        pendingScene_ = name;
    else
        DoLoadScene(name);
    return true;
}

void Engine::DoLoadScene(const std::string& name) {
    auto roots = roots_;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (!(*it)->persistent_) DestroyNow(**it);
    sceneName_ = name;
    // Roots that survived stand before this index; they went live earlier, so only the new ones
    // are activated below.
    std::size_t firstNew = roots_.size();
    ++constructing_;
    scenes_[name](*this);
    --constructing_;
    // Creation steps of the whole new scene, before any scene-start step.
    for (std::size_t i = firstNew; i < roots_.size(); ++i) ActivateSubtree(*roots_[i]);
}

// --- frames ----------------------------------------------------------------------------------

const std::vector<Component*>& Engine::ActiveComponents() {
    if (activeComponentsVersion_ != structureVersion_) {
        activeComponents_.clear();
        // Pushed in reverse because the stack pops from the back: roots A, B go in as B, A, and A
        // comes out first.
        std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->active_) continue;
            for (auto& c : o->components_) activeComponents_.push_back(c.get());
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
        }
        activeComponentsVersion_ = structureVersion_;
    }
    return activeComponents_;
}

void Engine::Step(double dt) {
    g_current = this;
    inFrame_ = true;
    time_.deltaTime = dt;
    time_.time += dt;
    ++time_.frameCount;

    RunPhases(FrameStage::Begin);

    // Scene-start steps of components that became live since the last frame.
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        // Start may attach components, which grows pendingStart_; looping over a swapped-out batch
        // keeps the iteration valid.
        batch.swap(pendingStart_);
        for (Component* c : batch) {
            if (c->started_) continue;
            if (!c->object_->activeInHierarchy()) {
                pendingStart_.push_back(c);  // starts when first shown
                continue;
            }
            c->started_ = true;
            c->Start();
        }
        // Another round runs while a shown component still waits, such as one attached by a Start.
        // Hidden ones were put back above, so waiting for an empty list would never end.
        if (std::all_of(pendingStart_.begin(), pendingStart_.end(),
                        [](Component* c) { return !c->object_->activeInHierarchy(); }))
            break;
    }

    // Per-frame steps. The list is rebuilt only when the tree changed, and only here, so it stays
    // as it is during the pass; objects made during the pass start on the next frame.
    const std::vector<Component*>& components = ActiveComponents();
    for (Component* c : components) {
        // enabledCalled_ holds exactly while the object is shown: hiding clears it at once, so no
        // walk up the parents is needed here.
        if (c->started_ && c->enabledCalled_) c->Update();
    }

    timers_.Tick(time_.time);
    routines_.Tick();
    RunPhases(FrameStage::End);
    EndOfFrame();
    inFrame_ = false;
}

void Engine::EndOfFrame() {
    // DestroyNow takes the object and its descendants out of the queue, so front() moves on and a
    // child queued along with its parent is not destroyed twice. Objects queued by OnDestroy steps
    // go in the same loop.
    while (!destroyQueue_.empty()) {
        GameObject* o = destroyQueue_.front();
        DestroyNow(*o);
    }
    if (!pendingScene_.empty()) {
        std::string name;
        // Emptied before loading: inFrame_ is still set here, so a LoadScene called by the builder
        // is kept for the end of the next frame.
        name.swap(pendingScene_);
        DoLoadScene(name);
    }
}

void Engine::StepFrames(int n, double dt) {
    for (int i = 0; i < n; ++i) Step(dt);
}

void Engine::StepSeconds(double seconds, double dt) {
    // The small tolerance absorbs rounding in the summed dt: ten steps of 0.1 add up to slightly
    // less than 1.0 and would otherwise cost an eleventh frame.
    double end = time_.time + seconds - 1e-9;
    while (time_.time < end) Step(dt);
}

void Engine::SetScreenSize(Vec2 pixels) { config_.screenSize = pixels; }

float Engine::canvasScale() const {
    // The smaller ratio makes the whole canvas fit: a 1080 x 2400 screen and a 540 x 960 canvas
    // give min(2, 2.5) = 2.
    return std::min(config_.screenSize.x / config_.canvasSize.x, config_.screenSize.y / config_.canvasSize.y);
}

Vec2 Engine::ScreenToCanvas(Vec2 px) const {
    float s = canvasScale();
    // Half of the space left over on each axis centres the canvas. With the 1080 x 2400 screen it
    // is (0, 240), so pixel (540, 1200) maps to (270, 480), the middle of the canvas.
    Vec2 offset = (config_.screenSize - config_.canvasSize * s) * 0.5f;
    return Vec2{(px.x - offset.x) / s, (px.y - offset.y) / s};
}

Vec2 Engine::CanvasToScreen(Vec2 c) const {
    float s = canvasScale();
    Vec2 offset = (config_.screenSize - config_.canvasSize * s) * 0.5f;
    return c * s + offset;
}
