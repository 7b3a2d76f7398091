/*
 * Defines the component type that concrete image effects derive from.
 */
#include "platform/render/ImageEffect.h"

namespace ds {

DS_DEFINE_COMPONENT(ImageEffect, Component)

}  // namespace ds
