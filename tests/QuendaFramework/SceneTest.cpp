// Scene switching: order of update/end/begin, a pending scene replaced before it started,
// a switch requested while a scene begins.
#include "QuendaFramework/Program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quenda;

namespace {
// Runs Program's scene switching with Recorder scenes that log each begin, update, end and
// destruction into events, which each test clears first; alive counts Recorders in existence, so a
// return to 0 shows every scene was freed. The first updateScene only begins the pending scene.
// Later calls update the current scene; when another is pending, the current one is ended and
// freed and the next one begun.
std::vector<std::string> events;
int alive = 0;

class Recorder : public Scene {
  public:
    explicit Recorder(std::string n, std::unique_ptr<Scene> request = nullptr)
        : name(std::move(n)), requestOnBegin(std::move(request)) {
        ++alive;
    }
    ~Recorder() override {
        --alive;
        events.push_back(name + ".free");
    }
    void begin() override {
        events.push_back(name + ".begin");
        // A request made inside begin has to wait for the next updateScene.
        if (requestOnBegin) program->setNextScene(std::move(requestOnBegin));
    }
    void update() override { events.push_back(name + ".update"); }
    void draw() override {}
    void end() override { events.push_back(name + ".end"); }
    std::string name;
    std::unique_ptr<Scene> requestOnBegin;
};

class Bare : public Program {
  public:
    void update() override {}
    void draw() override {}
};
} // namespace

TEST(Scenes, SwitchOrder) {
    events.clear();
    {
        // The Program lives in a block, so its destruction, which frees scene b, happens before
        // alive is checked.
        Bare p;
        p.setNextScene(std::make_unique<Recorder>("a"));
        p.updateScene();
        EXPECT_EQ(events, (std::vector<std::string>{"a.begin"}));
        p.updateScene();
        p.setNextScene(std::make_unique<Recorder>("b"));
        events.clear();
        p.updateScene();
        EXPECT_EQ(events, (std::vector<std::string>{"a.update", "a.end", "a.free", "b.begin"}));
        events.clear();
        p.updateScene();
        EXPECT_EQ(events, (std::vector<std::string>{"b.update"}));
        EXPECT_EQ(p.nextScene, nullptr);
    }
    EXPECT_EQ(alive, 0);
}

TEST(Scenes, ReplacedPendingSceneIsFreedUnstarted) {
    events.clear();
    Bare p;
    p.setNextScene(std::make_unique<Recorder>("first"));
    // The replaced pending scene is freed with neither begin nor end.
    p.setNextScene(std::make_unique<Recorder>("second"));
    EXPECT_EQ(events, (std::vector<std::string>{"first.free"}));
    p.updateScene();
    EXPECT_EQ(events.back(), "second.begin");
}

TEST(Scenes, RequestDuringBeginStaysPending) {
    events.clear();
    Bare p;
    p.setNextScene(std::make_unique<Recorder>("a", std::make_unique<Recorder>("later")));
    p.updateScene();
    ASSERT_NE(p.scene, nullptr);
    EXPECT_EQ(static_cast<Recorder*>(p.scene.get())->name, "a");
    ASSERT_NE(p.nextScene, nullptr);
    // Scene a gets one update and its end before later begins.
    p.updateScene();
    EXPECT_EQ(static_cast<Recorder*>(p.scene.get())->name, "later");
    EXPECT_EQ(events, (std::vector<std::string>{"a.begin", "a.update", "a.end", "a.free", "later.begin"}));
}
