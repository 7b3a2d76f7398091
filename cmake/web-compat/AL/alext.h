// Emscripten's OpenAL ships no <AL/alext.h>. The game asks for OpenAL Soft's loopback device
// only through alcGetProcAddress (Emscripten answers null, and the game then keeps the page's
// own device), so the names it uses are all it needs: values as OpenAL Soft defines them.
#pragma once
#include <AL/alc.h>


#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_STEREO_SOFT 0x1501
#define ALC_HRTF_SOFT 0x1992

typedef ALCdevice*(*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef ALCboolean(*LPALCISRENDERFORMATSUPPORTEDSOFT)(ALCdevice*, ALCsizei, ALCenum, ALCenum);
typedef void(*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
