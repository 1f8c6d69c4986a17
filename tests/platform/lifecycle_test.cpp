/*
 * Pins down the order in which the engine calls components, and when objects come and go. Recorder
 * components append their calls to a log shared through g_calls, and a test alternates between
 * changing the tree or stepping a frame and emptying the log with Take, so each comparison covers
 * the calls since the previous one. Other tests cover templates, scene changes and world
 * positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace {

// Points at the running fixture's list between SetUp and TearDown and is null otherwise, so
// recorders need no link to the test.
std::vector<std::string>* g_calls = nullptr;

// Writes "<name>.<step>" for every engine call it receives.
class Recorder : public Component {
public:
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    void Awake() override { Add("awake"); }
    void OnEnable() override { Add("enable"); }
    void Start() override { Add("start"); }
    void Update() override { Add("update"); }
    void OnDisable() override { Add("disable"); }
    void OnDestroy() override { Add("destroy"); }

private:
    void Add(const char* step) {
        // Engine is a member of the fixture and is destroyed after TearDown, so a call that
        // arrives that late finds null here and is dropped.
        if (g_calls) g_calls->push_back(name + "." + step);
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    // Returns the log and leaves an empty one behind. Called for its effect alone, it discards
    // steps a test does not care about.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
    Engine engine;
};

TEST_F(LifecycleTest, EveryCreationStepOfASceneRunsBeforeAnySceneStart) {
    engine.RegisterScene("S", [](Engine& e) {
        GameObject& a = e.CreateObject("A");
        a.AddComponent<Recorder>("a1");
        a.AddComponent<Recorder>("a2");
        GameObject& b = e.CreateObject("B", &a);
        b.AddComponent<Recorder>("b");
        GameObject& hidden = e.CreateObject("Hidden");
        hidden.AddComponent<Recorder>("h");
        // The component was added while the object was still active, yet no h.awake is expected:
        // during a scene build the awake step waits until the build function has returned.
        hidden.SetActive(false);
    });
    engine.LoadScene("S");
    EXPECT_EQ(Take(), (std::vector<std::string>{"a1.awake", "a1.enable", "a2.awake", "a2.enable", "b.awake",
                                                "b.enable"}));
    // All waiting Start calls come first and then all Update calls, in creation order, so an
    // Update can rely on every component of the scene having started.
    engine.Step(1.0 / 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"a1.start", "a2.start", "b.start", "a1.update", "a2.update",
                                                "b.update"}));
    // A hidden object's components are created when it is first shown and start on the next frame.
    engine.Find("Hidden")->SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"h.awake", "h.enable"}));
    engine.Step(1.0 / 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"h.start", "a1.update", "a2.update", "b.update", "h.update"}));
}

TEST_F(LifecycleTest, PerFrameOnlyWhileShownAndShowHideCascadeToChildren) {
    GameObject& parent = engine.CreateObject("P");
    GameObject& child = engine.CreateObject("C", &parent);
    child.AddComponent<Recorder>("c");
    // Throws away awake and enable; the Take after the next step does the same with start and the
    // first update.
    Take();
    engine.Step(1.0 / 60);
    Take();
    parent.SetActive(false);
    EXPECT_EQ(Take(), std::vector<std::string>{"c.disable"});
    EXPECT_FALSE(child.activeInHierarchy());
    engine.StepFrames(3);
    EXPECT_TRUE(Take().empty());
    // Showing again brings enable but no second awake or start, since those run once in a
    // component's life.
    parent.SetActive(true);
    engine.Step(1.0 / 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"c.enable", "c.update"}));
}

TEST_F(LifecycleTest, ObjectsMadeDuringAFrameStartOnTheNextAndDestroyIsDeferred) {
    struct Spawner : Component {
        bool spawned = false;
        // A handle rather than a pointer: it can be asked whether the object is still alive after
        // it was destroyed.
        ObjectRef made;
        void Update() override {
            if (spawned) return;
            spawned = true;
            GameObject& o = gameObject().engine().CreateObject("Spawned");
            o.AddComponent<Recorder>("s");
            made = o.ref();
        }
    };
    auto& spawner = engine.CreateObject("Spawner").AddComponent<Spawner>();
    // The object is made in the middle of Update: awake and enable follow at once, while start and
    // update wait for the next frame.
    engine.Step(1.0 / 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"s.awake", "s.enable"}));
    engine.Step(1.0 / 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"s.start", "s.update"}));

    GameObject* spawned = spawner.made.Get();
    ASSERT_NE(spawned, nullptr);
    engine.Destroy(spawned);
    EXPECT_TRUE(spawner.made.Alive()) << "destroy waits for the end of the frame";
    // The object destroyed between frames still gets this frame's update; disable and destroy
    // follow at its end, and from then on the handle gives null.
    engine.Step(1.0 / 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"s.update", "s.disable", "s.destroy"}));
    EXPECT_FALSE(spawner.made.Alive());
    EXPECT_EQ(spawner.made.Get(), nullptr);
}

TEST_F(LifecycleTest, TemplatesInstantiateAsChildrenAndChildrenAreFoundByName) {
    GameObject& board = engine.CreateObject("Board");
    // The function is run anew for each Instantiate and furnishes the object it is given,
    // including a child of its own.
    Prefab cell{"Cell", [](GameObject& o) {
                    o.tag = "cell";
                    o.AddComponent<Recorder>("cell");
                    o.engine().CreateObject("Inner", &o);
                }};
    GameObject* a = engine.Instantiate(cell, &board);
    GameObject* b = engine.Instantiate(cell, &board);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->parent(), &board);
    EXPECT_EQ(board.children(), (std::vector<GameObject*>{a, b}));
    EXPECT_EQ(a->name, "Cell");
    EXPECT_EQ(a->tag, "cell");
    // Both children are called Cell; the search gives the first one made.
    EXPECT_EQ(board.FindChild("Cell"), a);
    EXPECT_EQ(board.FindChild("Inner"), nullptr) << "FindChild looks at direct children only";
    EXPECT_EQ(board.FindDescendant("Inner"), a->FindChild("Inner"));
    EXPECT_EQ(Take(), (std::vector<std::string>{"cell.awake", "cell.enable", "cell.awake", "cell.enable"}));

    LogCapture log;
    // A template without a build function makes no object: the caller gets null and one error is
    // logged.
    EXPECT_EQ(engine.Instantiate(Prefab{}, &board), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(LifecycleTest, SceneLoadReplacesTheSceneButKeepsSurvivors) {
    engine.RegisterScene("One", [](Engine& e) {
        GameObject& keep = e.CreateObject("Keeper");
        keep.AddComponent<Recorder>("keep");
        // Keeps the object when the next scene replaces this one, so Keeper must show neither
        // disable nor destroy below.
        e.DontDestroyOnLoad(&keep);
        e.CreateObject("Plain").AddComponent<Recorder>("plain");
    });
    engine.RegisterScene("Two", [](Engine& e) { e.CreateObject("New").AddComponent<Recorder>("new"); });
    engine.LoadScene("One");
    engine.Step(1.0 / 60);
    Take();
    ObjectRef keeper = engine.Find("Keeper")->ref();

    // Asked for during a frame, the load happens at its end.
    struct Loader : Component {
        void Update() override { gameObject().engine().LoadScene("Two"); }
    };
    // Added after the recorder on the same object, so plain.update is logged before the load is
    // asked for.
    engine.Find("Plain")->AddComponent<Loader>();
    engine.Step(1.0 / 60);
    EXPECT_EQ(engine.sceneName(), "Two");
    EXPECT_TRUE(keeper.Alive());
    EXPECT_EQ(engine.Find("Plain"), nullptr);
    auto steps = Take();
    // The old scene is taken down completely before the new one is built. There is no new.start,
    // as the new objects have not yet had a frame.
    EXPECT_EQ(steps, (std::vector<std::string>{"keep.update", "plain.update", "plain.disable", "plain.destroy",
                                               "new.awake", "new.enable"}));

    LogCapture log;
    EXPECT_FALSE(engine.LoadScene("two")) << "scene names are case-sensitive";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(LifecycleTest, WorldPositionFollowsParentsAnchorsAndScale) {
    GameObject& canvas = engine.CreateObject("Canvas");
    // Anchor and pivot at zero put the canvas's bottom left corner at the origin, so its centre,
    // where children are anchored by default, is (270, 480).
    canvas.rect.anchor = {0, 0};
    canvas.rect.pivot = {0, 0};
    canvas.rect.size = {540, 960};
    GameObject& board = engine.CreateObject("Board", &canvas);
    board.rect.anchoredPosition = {20, 30};  // from the canvas centre
    board.rect.size = {700, 700};
    board.rect.scale = {0.5f, 0.5f};
    GameObject& cell = engine.CreateObject("Cell", &board);
    cell.rect.anchoredPosition = {70, 140};
    // The board is at (270 + 20, 480 + 30) = (290, 510). The cell's offset is scaled by the board:
    // (290 + 70 * 0.5, 510 + 140 * 0.5) = (325, 580).
    EXPECT_EQ(board.WorldPosition(), Vec2(290, 510));
    EXPECT_EQ(cell.WorldPosition(), Vec2(325, 580));
    // The inverse divides by the parent's scale: ((300 - 290) / 0.5, (500 - 510) / 0.5) = (20,
    // -20).
    cell.SetWorldPosition({300, 500});
    EXPECT_EQ(cell.rect.anchoredPosition, Vec2(20, -20));
    Vec2 bl, size;
    cell.WorldRect(bl, size);
    // The cell has the default size of 100 x 100, halved by the board's scale; half of 50 off the
    // centre (300, 500) gives the corner (275, 475).
    EXPECT_EQ(size, Vec2(50, 50));
    EXPECT_EQ(bl, Vec2(275, 475));
}

}  // namespace

namespace {
// Hides an object from its per-frame step, once.
class Hider : public Component {
public:
    ObjectRef target;
    void Update() override {
        if (GameObject* t = target.Get()) t->SetActive(false);
        // Cleared after the first use, so a target shown again later is not hidden a second time.
        target = {};
    }
};
}  // namespace

TEST_F(LifecycleTest, AnObjectHiddenDuringTheFrameOrWhileItsSceneIsBuiltGetsNoFrameStep) {
    engine.RegisterScene("S", [](Engine& e) {
        GameObject& first = e.CreateObject("First");
        GameObject& parent = e.CreateObject("Parent");
        e.CreateObject("Child", &parent).AddComponent<Recorder>("child");
        // First was created before Child, so its Update runs earlier in the frame and the parent
        // is already hidden when the child's turn comes.
        first.AddComponent<Hider>().target = parent.ref();
        // Shown, then hidden again before the build ends: no show step, no frame step.
        GameObject& flicker = e.CreateObject("Flicker");
        flicker.AddComponent<Recorder>("flicker");
        flicker.SetActive(false);
        flicker.SetActive(true);
        flicker.SetActive(false);
    });
    engine.LoadScene("S");
    Take();
    // Starts precede updates, so child.start is still logged although the child never gets its
    // update.
    engine.Step(1.0 / 60);
    // The hider runs first and hides the child's parent: the child's step of that frame is skipped.
    EXPECT_EQ(Take(), (std::vector<std::string>{"child.start", "child.disable"}));
    engine.Step(1.0 / 60);
    EXPECT_TRUE(Take().empty());
    // The first showing after the build is what finally wakes the component; start and update
    // follow in the next frame.
    engine.Find("Flicker")->SetActive(true);
    engine.Step(1.0 / 60);
    EXPECT_EQ(Take(), (std::vector<std::string>{"flicker.awake", "flicker.enable", "flicker.start", "flicker.update"}));
}
