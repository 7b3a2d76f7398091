#include "platform/render/Texture2D.h"

namespace ds {

const Texture2D& Texture2D::white() {
    static const Texture2D texture("white", 1, 1);
    return texture;
}

}  // namespace ds
