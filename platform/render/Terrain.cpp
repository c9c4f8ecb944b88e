/*
 * Lists Terrain's two detail settings by name for reflection and passes the class to TW_COMPONENT.
 */
#include "platform/render/Terrain.h"

#include "platform/engine/Reflection.h"

namespace tw {

void Terrain::Reflect(FieldList<Terrain>& f) {
    f.Field("drawTreesAndFoliage", &Terrain::drawTreesAndFoliage).Field("heightmapPixelError", &Terrain::heightmapPixelError);
}

TW_COMPONENT(Terrain, Behaviour)

} // namespace tw
