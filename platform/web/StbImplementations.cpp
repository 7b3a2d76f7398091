// Debian's libstb.so holds stb's implementations on the desktop; the browser build compiles them
// from the same Debian headers here, once.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
