/*
 * Checks that a template can be written as a base plus a list of edits, and that a faulty one is
 * refused with a single log line. Each test writes JSON files into a temporary folder and loads
 * them by relative path, the base being found through the variant's "variantOf" key. An edit
 * without an object path applies to the root. The data root is global state: the fixture's
 * constructor redirects it and its destructor puts it back, so files are written and loaded only
 * between the two.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/data_files.h"
#include "platform/core/scene_file.h"
#include "recorder.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

struct VariantSight {
    float range = 10.0f;
    std::vector<std::string> tags;
    static void Describe(TypeBuilder<VariantSight>& type) {
        type.Field("range", &VariantSight::range).Field("tags", &VariantSight::tags);
    }
};

// Has a nested struct and a component reference, the two kinds of field where applying an edit on
// top of a base takes more than replacing one value.
class VariantPart : public Component {
    SANDBOX_COMPONENT(VariantPart, Component)

  public:
    static void Describe(TypeBuilder<VariantPart>& type) {
        type.Field("label", &VariantPart::label)
            .Field("sight", &VariantPart::sight)
            .Field("partner", &VariantPart::partner);
    }
    std::string label;
    VariantSight sight;
    Handle<Recorder> partner;
};

// The reference "#0:Recorder" names a component type on the guard itself, not one particular
// Recorder. The guard has two of them, so the tests can tell which one a removal takes and which
// one the reference finds.
const char* kGuard = R"({
  "name": "Guard", "tag": "Enemy", "id": "0",
  "components": [
    {"type": "VariantPart", "label": "guard", "sight": {"range": 20, "tags": ["Player"]},
     "partner": "#0:Recorder"},
    {"type": "Recorder", "label": "first"},
    {"type": "Recorder", "label": "second"}
  ],
  "children": [{"name": "Hips", "children": [{"name": "Hand", "tag": "Untagged"}]}]
})";

// Template files in a data root of their own, restored afterwards.
class TemplateVariantTest : public SceneTest {
  protected:
    TemplateVariantTest() {
        RegisterComponent<VariantPart>();
        RegisterComponent<Recorder>();
        // Read before SetRoot below replaces it, otherwise the destructor would have nothing
        // correct to restore.
        previous_ = DataFiles::Root();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the folder, so tests that run at the same time in separate
        // processes do not overwrite each other's files.
        root_ = fs::path(::testing::TempDir()) / (std::string("template_variant_") + test->name());
        fs::create_directories(root_ / "templates");
        DataFiles::SetRoot(root_.string());
        Write("templates/guard.json", kGuard);
    }
    ~TemplateVariantTest() override {
        DataFiles::SetRoot(previous_);
        // The overload with an error code does not throw on a failed removal. An exception leaving
        // a destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    void Write(const std::string& relative, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed when this statement ends and the
        // file can be read right after the call. Existing content is replaced; the directory has
        // to exist already.
        std::ofstream(root_ / relative, std::ios::binary) << text;
    }
    // Lists the labels of the Recorder components in component order, so one comparison covers
    // which ones are left and where an added one was placed.
    std::vector<std::string> Labels(const GameObject& object) {
        std::vector<std::string> labels;
        for (const auto& component : object.components()) {
            if (auto* recorder = dynamic_cast<const Recorder*>(component)) {
                labels.push_back(recorder->label);
            }
        }
        return labels;
    }

    fs::path root_;
    std::string previous_;
};

TEST_F(TemplateVariantTest, EditsSetRemoveAndAddOnTheBasesObjects) {
    // The edits apply in the order written, each on the result of those before it. The removal
    // therefore takes the base's first Recorder and not the "scope" one, which is added only in
    // the next edit.
    Write("templates/sniper.json", R"({"variantOf": "templates/guard.json", "edits": [
      {"keys": {"name": "Sniper"}},
      {"set": {"type": "VariantPart", "sight": {"range": 80}}},
      {"remove": "Recorder"},
      {"add": {"type": "Recorder", "label": "scope"}, "after": "VariantPart"},
      {"object": "Hips/Hand", "keys": {"tag": "Grip"}},
      {"object": "Hips/Hand", "addChild": {"name": "Gun", "id": "gun", "tag": "Gun"}}
    ]})");
    // A variant of a variant: arrays replace the base's, null clears a reference.
    Write("templates/blind_sniper.json", R"({"variantOf": "templates/sniper.json", "edits": [
      {"set": {"type": "VariantPart", "sight": {"tags": []}, "partner": null}},
      {"add": {"type": "Recorder", "label": "last"}}
    ]})");
    const auto sniper = Template::FromFile("templates/sniper.json");
    const auto blind = Template::FromFile("templates/blind_sniper.json");
    ASSERT_TRUE(sniper && blind);
    GameObject* one = sniper->Instantiate(scene);
    GameObject* two = sniper->Instantiate(scene);
    GameObject* three = blind->Instantiate(scene);
    ASSERT_TRUE(one && two && three);

    EXPECT_EQ(one->name(), "Sniper");
    EXPECT_EQ(one->tag(), "Enemy");
    EXPECT_EQ(one->transform().Find("Hips/Hand")->gameObject().tag(), "Grip");
    EXPECT_EQ(one->transform().Find("Hips/Hand/Gun")->gameObject().tag(), "Gun");
    // The base has "first" and "second". Removing one Recorder takes "first", then "scope" goes in
    // directly after VariantPart and so ahead of "second".
    EXPECT_EQ(Labels(*one), (std::vector<std::string>{"scope", "second"}));
    const VariantPart& part = *one->GetComponent<VariantPart>();
    EXPECT_EQ(part.label, "guard");
    // Setting a nested object merges it key by key: the range goes from 20 to 80, while the tags
    // that the edit does not mention keep the base's "Player".
    EXPECT_FLOAT_EQ(part.sight.range, 80.0f);
    EXPECT_EQ(part.sight.tags, std::vector<std::string>{"Player"});
    // The reference inside the base now names the added recorder of each copy.
    EXPECT_EQ(part.partner.get(), one->GetComponent<Recorder>());
    EXPECT_EQ(two->GetComponent<VariantPart>()->partner.get(), two->GetComponent<Recorder>());

    const VariantPart& blindPart = *three->GetComponent<VariantPart>();
    // This variant's own edit gives only tags, so the 80 was carried over from the sniper it
    // builds on and not from the guard's 20.
    EXPECT_FLOAT_EQ(blindPart.sight.range, 80.0f);
    EXPECT_TRUE(blindPart.sight.tags.empty());
    EXPECT_FALSE(blindPart.partner);
    // An added component without "after" goes to the end, behind those that came through both
    // levels.
    EXPECT_EQ(Labels(*three), (std::vector<std::string>{"scope", "second", "last"}));
}

struct BadVariant {
    const char* description;
    const char* json;
    const char* expected;
};

TEST_F(TemplateVariantTest, BadVariantsAreRefusedWithOneLineNamingTheVariant) {
    // Names itself as its base. The case that builds on it must end with an error instead of
    // following the chain for ever.
    Write("templates/loop.json", R"({"variantOf": "templates/loop.json"})");
    // The index in a message is the position of the failing edit, counted from zero: when
    // VariantPart is removed twice, the first removal succeeds and "edits[1]" is blamed.
    const BadVariant cases[] = {
        {"unknown key", R"({"variantOf": "templates/guard.json", "extra": 1})",
         "unknown key \"extra\" in a variant"},
        {"missing base", R"({"variantOf": "templates/none.json"})",
         "base template \"templates/none.json\": cannot open the file"},
        {"base outside the data", R"({"variantOf": "../guard.json"})",
         "may not leave the data folder"},
        {"itself", R"({"variantOf": "templates/loop.json"})", "is a template a variant of itself?"},
        {"no such object",
         R"({"variantOf": "templates/guard.json", "edits": [{"object": "Hips/Foot", "keys": {}}]})",
         "edits[0]: no object \"Hips/Foot\" in the base"},
        {"no such component",
         R"({"variantOf": "templates/guard.json", "edits": [{"remove": "VariantPart"}, {"remove": "VariantPart"}]})",
         "edits[1]: no component \"VariantPart\" on object \"\""},
        {"two actions",
         R"({"variantOf": "templates/guard.json", "edits": [{"remove": "Recorder", "add": {"type": "Recorder"}}]})",
         "edits[0]: an edit does one of"},
        {"after nothing",
         R"({"variantOf": "templates/guard.json", "edits": [{"add": {"type": "Recorder"}, "after": "Nope"}]})",
         "edits[0]: no component \"Nope\""},
        {"keys with components",
         R"({"variantOf": "templates/guard.json", "edits": [{"keys": {"components": []}}]})",
         "\"keys\" is an object of object keys"},
        {"a field the type lacks",
         R"({"variantOf": "templates/guard.json", "edits": [{"set": {"type": "VariantPart", "colour": 1}}]})",
         "field \"VariantPart.colour\": unknown field"},
    };
    for (const BadVariant& bad : cases) {
        SCOPED_TRACE(bad.description);
        // Every case reuses this file name, and the text of the case before is overwritten.
        Write("templates/bad.json", bad.json);
        LogCapture log;
        const size_t before = scene.objects().size();
        // Through an object of a scene file, as the game's scenes use templates.
        EXPECT_FALSE(SceneFile::LoadText(
            scene, R"({"objects": [{"name": "Post", "template": "templates/bad.json"}]})",
            "scene.json"));
        ASSERT_EQ(log.lines().size(), 1u);
        // The line has to name the variant, although the load started from "scene.json" and some
        // of the faults lie in the base it refers to.
        EXPECT_NE(log.lines()[0].text.find("templates/bad.json"), std::string::npos)
            << log.lines()[0].text;
        EXPECT_NE(log.lines()[0].text.find(bad.expected), std::string::npos) << log.lines()[0].text;
        EXPECT_EQ(scene.objects().size(), before);
        // The next case writes other text under the same path, so templates kept by the library
        // are dropped to make it read the file again.
        AssetLibrary<Template>::Clear();
    }
}

}  // namespace
}  // namespace engine::testing
