// Figures made straight from their templates, with no dressing by the scene's builder.
#include <cmath>

#include "ai/register/register_ai_components.h"
#include "platform/core/template.h"
#include "platform/navigation/navigation.h"
#include "platform/render/camera.h"
#include "tests/game/playground_picture.h"
#include "world/pedestrian.h"

namespace player_test {
namespace {

class FigurePictureTest : public PlaygroundPictureFixture {
  protected:
    // Pixels within `half` pixels of the figure's middle that changed from `before`.
    int Changed(const Texture& before, const Texture& after, const GameObject& figure, int half) {
        const Vector3 middle =
            Named("Main Camera")
                .GetComponent<Camera>()
                ->WorldToScreenPoint(figure.transform().position() + Vector3(0, 0.9f, 0), kWidth,
                                     kHeight);
        int changed = 0;
        for (int y = static_cast<int>(middle.y) - half; y < static_cast<int>(middle.y) + half;
             ++y) {
            for (int x = static_cast<int>(middle.x) - half / 3;
                 x < static_cast<int>(middle.x) + half / 3; ++x) {
                if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
                    continue;
                }
                const Color a = before.GetPixel(x, y);
                const Color b = after.GetPixel(x, y);
                changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.2f;
            }
        }
        return changed;
    }
    GameObject& Place(const char* path, const Vector3& at) {
        const auto description = Template::FromFile(path);
        EXPECT_NE(description, nullptr) << path;
        GameObject* figure =
            description->Instantiate(*scene, at, Quaternion::Euler(0, 180, 0));  // facing us
        EXPECT_NE(figure, nullptr) << path;
        return *figure;
    }
};

// A pedestrian and an agent, each from its template alone, stand in front of the camera as
// dressed figures where before there was only the street.
TEST_F(FigurePictureTest, PedestriansAndTemplateAgentsAreDrawnDressed) {
    engine::RegisterNavigationComponents();
    RegisterAiComponents();
    Seconds(0.5f);
    const auto empty = Picture("figures_before");
    const Transform& camera = Named("Main Camera").transform();
    Vector3 ahead = camera.forward();
    ahead.y = 0.0f;
    ahead = ahead.normalized();
    const Vector3 right = Vector3::Cross(Vector3::up(), ahead);
    const Vector3 spot = Named("Player").transform().position() + ahead * 4.0f;
    GameObject& walker = Place("templates/pedestrian.json", spot - right * 1.2f);
    walker.GetComponent<Pedestrian>()->walkSpeed = 0.0f;
    GameObject& agent = Place("templates/agent_melee.json", spot + right * 1.2f);
    Seconds(kFrame);
    const auto dressed = Picture("figures_dressed");
    EXPECT_GT(Changed(*empty, *dressed, walker, 60), 400) << "the pedestrian is drawn";
    EXPECT_GT(Changed(*empty, *dressed, agent, 60), 400) << "the template's agent is drawn";
}

}  // namespace
}  // namespace player_test
