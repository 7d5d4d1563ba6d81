// The one compiled copy of the PNG writer (header-only library from the system's stb package).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
