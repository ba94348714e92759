/*
 * Checks the frame rules of ActivityStack by scripting RecordingActivity objects that log every
 * callback into a shared journal. StackDriver runs a frame as the engine does: BeginFrame hands
 * back the top activity, it updates and renders, and EndFrame reports whether the loop ends.
 * Shutdown then calls ExitAll. Each Scenario pairs a script with the journal it must produce, and
 * the parameterised test also requires the stack to be empty at the end.
 */
#include "Engine/ActivityStack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/IActivity.h"

namespace {

// Records every call in a shared journal as "<name>.<call>".
class RecordingActivity : public IActivity {
public:
    // No engine is given, and the journal is borrowed, not owned, so it must outlive every
    // activity, including those the stack deletes at shutdown.
    RecordingActivity(std::string name, std::vector<std::string>* journal) : IActivity(nullptr), m_name(std::move(name)), m_journal(journal) {}
    // Logging from the destructor lets each scenario check when the stack deletes an activity,
    // which is always after its OnExit.
    ~RecordingActivity() override { Record("delete"); }
    // The hook runs after the record, so a push or Finish made inside it lands after "X.Update" in
    // the journal.
    void Update() override { Record("Update"); if (on_update) on_update(); }
    void ProcessInputAndUI() override {}
    void Render() override { Record("Render"); }
    void OnResume() override { Record("OnResume"); }
    void OnExit() override { Record("OnExit"); }
    // Only sets the flag; the stack acts on it at EndFrame by calling OnExit and deleting, and the
    // activity below gets OnResume at the start of the next frame.
    void Finish() { m_flags |= ACTIVITY_FINISHED; }

    std::function<void()> on_update;

private:
    void Record(const char* what) { m_journal->push_back(m_name + "." + what); }
    std::string m_name;
    std::vector<std::string>* m_journal;
};

// Runs frames the way the engine does: begin, Update, Render, end. Returns whether the loop ended.
struct StackDriver {
    ActivityStack stack;
    bool quit = false;

    // The same top pointer goes to EndFrame, so the stack judges the activity that ran this frame
    // even if Update pushed another above it. quit is only ever set, so once a script or EndFrame
    // sets it every later Frame returns true.
    bool Frame() {
        IActivity* top = stack.BeginFrame();
        top->Update();
        top->Render();
        if (stack.EndFrame(top)) quit = true;
        return quit;
    }
    // Runs OnExit and delete for each remaining activity, top first, as the expected journals
    // show.
    void Shutdown() { stack.ExitAll(); }
};

using Journal = std::vector<std::string>;

struct Scenario {
    const char* name;
    std::function<void(StackDriver&, Journal&)> run;
    Journal expected;
};

// Makes gtest print the scenario name rather than raw bytes in failure messages.
void PrintTo(const Scenario& scenario, std::ostream* os) { *os << scenario.name; }

class ActivityStackScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(ActivityStackScenario, FollowsTheFrameRules) {
    const Scenario& scenario = GetParam();
    Journal journal;
    StackDriver driver;
    scenario.run(driver, journal);
    EXPECT_EQ(journal, scenario.expected);
    // Every script ends with Shutdown, so nothing may be left on the stack.
    EXPECT_TRUE(driver.stack.Empty());
}

const Scenario kScenarios[] = {
    {"NewTopGetsNoResume",
     [](StackDriver& d, Journal& j) {
         auto* a = new RecordingActivity("A", &j);
         d.stack.Push(a);
         // The mutable captured flag makes A push B on its first Update only. B then starts with
         // Update and gets no OnResume, because it was never covered.
         a->on_update = [&d, &j, pushed = false]() mutable {
             if (!pushed) d.stack.Push(new RecordingActivity("B", &j));
             pushed = true;
         };
         d.Frame();
         d.Frame();
         d.Shutdown();
     },
     {"A.Update", "A.Render", "B.Update", "B.Render", "B.OnExit", "B.delete", "A.OnExit", "A.delete"}},
    {"PopThenResume",
     [](StackDriver& d, Journal& j) {
         auto* a = new RecordingActivity("A", &j);
         auto* b = new RecordingActivity("B", &j);
         d.stack.Push(a);
         d.stack.Push(b);
         // B finishes in its first frame; in the second frame A gets OnResume before its Update.
         b->on_update = [b] { b->Finish(); };
         d.Frame();
         d.Frame();
         d.Frame();
         d.Shutdown();
     },
     {"B.Update", "B.Render", "B.OnExit", "B.delete", "A.OnResume", "A.Update", "A.Render", "A.Update", "A.Render",
      "A.OnExit", "A.delete"}},
    {"FinishAndQuitInOneFrame",
     [](StackDriver& d, Journal& j) {
         auto* a = new RecordingActivity("A", &j);
         auto* b = new RecordingActivity("B", &j);
         d.stack.Push(a);
         d.stack.Push(b);
         // The script skips the second frame once quit is set, so A is never resumed and only
         // exits at shutdown.
         b->on_update = [b, &d] { b->Finish(); d.quit = true; };
         d.Frame();
         if (!d.quit) d.Frame();
         d.Shutdown();
     },
     {"B.Update", "B.Render", "B.OnExit", "B.delete", "A.OnExit", "A.delete"}},
    {"LastPopQuits",
     [](StackDriver& d, Journal& j) {
         auto* a = new RecordingActivity("A", &j);
         d.stack.Push(a);
         a->on_update = [a] { a->Finish(); };
         // Popping the last activity makes EndFrame return true.
         EXPECT_TRUE(d.Frame());
         d.Shutdown();
     },
     {"A.Update", "A.Render", "A.OnExit", "A.delete"}},
    {"PushAndFinishInOneFrameRemovesTheFinishedOne",
     [](StackDriver& d, Journal& j) {
         auto* a = new RecordingActivity("A", &j);
         d.stack.Push(a);
         // A is finished but no longer on top. EndFrame still removes A and leaves B as the only
         // entry, B gets no OnResume, and the loop does not end.
         a->on_update = [a, &d, &j] {
             d.stack.Push(new RecordingActivity("B", &j));
             a->Finish();
         };
         EXPECT_FALSE(d.Frame());
         ASSERT_EQ(d.stack.Size(), 1u);
         d.Frame();
         d.Shutdown();
     },
     {"A.Update", "A.Render", "A.OnExit", "A.delete", "B.Update", "B.Render", "B.OnExit", "B.delete"}},
};

// The scenario name becomes the test name suffix, so it must be a valid identifier with no spaces.
INSTANTIATE_TEST_SUITE_P(Frames, ActivityStackScenario, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
