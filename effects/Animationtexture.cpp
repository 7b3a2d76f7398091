/*
 * Moves a texture offset on by speed times frame time in each late frame and hands it to the
 * object's renderer, if there is an enabled one.
 */
#include "effects/Animationtexture.h"

#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

namespace game {

DS_DEFINE_COMPONENT(Animationtexture, ds::Component)

void Animationtexture::describe(ds::TypeBuilder<Animationtexture>& t) {
    t.field("Animationspeed", &Animationtexture::Animationspeed).field("uvOffset", &Animationtexture::uvOffset);
}

void Animationtexture::onLateFrame() {
    uvOffset += Animationspeed * engine().time().deltaTime();
    ds::Renderer* renderer = getComponent<ds::Renderer>();
    if (renderer != nullptr && renderer->enabled()) {
        // Looked up once and shared by every instance.
        static const int mainTex = ds::Shader::propertyToID("_MainTex");
        renderer->material().setTextureOffset(mainTex, uvOffset);
    }
}

}  // namespace game
