#pragma once

#include "platform/core/Component.h"

namespace Torvane {

/// The model of a wheel's smoke emitter: playing or stopped; the renderer draws the puffs.
class TyreSmoke : public ds::Component {
    DS_COMPONENT(TyreSmoke)
public:
    void Play() { m_playing = true; }
    void Stop() { m_playing = false; }
    bool isPlaying() const { return m_playing; }

    static void describe(ds::TypeBuilder<TyreSmoke>& t);

private:
    bool m_playing = false;
};

}  // namespace Torvane
