/*
 * Picks one outfit for a figure when its component is created, keeps the choice and dresses the
 * object in it.
 */
#include "content/figure_outfit.h"

#include "platform/core/field_codecs.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"

namespace content {

void FigureOutfit::Describe(engine::TypeBuilder<FigureOutfit>& t) {
    t.Field("outfits", &FigureOutfit::outfits, [](const std::vector<Outfit>& value) {
        return value.empty() ? std::string("needs at least one outfit") : std::string();
    });
}

void FigureOutfit::OnCreate() {
    if (outfits.empty()) {
        return;
    }
    // A single outfit is taken without a draw, so such figures leave the shared random sequence
    // where it was.
    const size_t pick =
        outfits.size() == 1
            ? 0
            : static_cast<size_t>(engine::Random::Range(0, static_cast<int>(outfits.size())));
    chosen_ = outfits[pick];
    DressFigure(gameObject(), chosen_);
}

void RegisterFigureComponents() {
    engine::RegisterComponent<FigureOutfit>();
}

}  // namespace content
