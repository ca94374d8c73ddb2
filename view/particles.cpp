// Particle drawing: a colour from the random stream for each colourful one, drawn or not.
#include "view/particles.h"

#include "view/draw.h"
#include "world/random.h"

const uint32_t particle_colors[PARTICLE_COLOR_COUNT] = {
    0xFF8000,  // orange
    0xFF0000,  // red
    0x800000,  // dark red
    0xFF8080,  // pink
    0xFFFF00,  // yellow
    0x808080,  // grey
    0x00FFFF,  // cyan
};
static_assert(sizeof particle_colors / sizeof particle_colors[0] == PARTICLE_COLOR_COUNT);

void DrawParticles() {
    const bool drawing = Drawing();
    for (const PARTICLE* p = particle_list.head; p != nullptr; p = p->next) {
        // The colour comes from the random stream whether or not anything is drawn.
        uint32_t fill = p->colorful != 0 ? particle_colors[RandInt(0, PARTICLE_COLOR_COUNT - 1)] : PLAIN_PARTICLE_FILL;
        if (!drawing) continue;
        double h = p->size / 2;
        DrawCenteredBox(p->x, p->y, h, h, fill, true);
        DrawCenteredBox(p->x, p->y, h, h, p->colorful != 0 ? COLORFUL_PARTICLE_OUTLINE : PLAIN_PARTICLE_OUTLINE, false);
    }
}
