#pragma once
#include <vector>

#include "content/humanoid_outfits.h"
#include "platform/core/component.h"

namespace content {

// Dresses the humanoid figure of its object as it is created, so every copy of a template
// comes dressed: in one of `outfits`, drawn at random when there are several (a crowd of one
// template is then varied). An object with no hips stays as it is.
class FigureOutfit : public engine::Component {
    SANDBOX_COMPONENT(FigureOutfit, engine::Component)

  public:
    std::vector<Outfit> outfits{Outfit::Civilian};  // not empty

    static void Describe(engine::TypeBuilder<FigureOutfit>& t);

    void OnCreate() override;

    Outfit chosen() const { return chosen_; }

  private:
    Outfit chosen_ = Outfit::Civilian;
};

// Adds FigureOutfit to the component types scene files name.
void RegisterFigureComponents();

}  // namespace content
