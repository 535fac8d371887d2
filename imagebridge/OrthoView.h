// The open images of the process. Java holds an image by a handle: a number that the registry
// gave when the image was opened, never 0 or -1 and never given twice, so a stale, closed or
// made-up handle finds nothing instead of a freed reader. A call holds the reader it found
// for its whole length; a close on another thread only takes the handle out of the registry,
// and the reader goes when its last call ends.
#pragma once

#include <jni.h>

#include <memory>

#include "ImageKit.h"

namespace orthoview {

using Reader = std::shared_ptr<imagekit::MrSIDImageReader>;

// Registers an initialised reader and returns its new handle.
jlong addReader(Reader reader);
// The reader of the handle, or null when the handle names no open image.
Reader findReader(jlong handle);
// Takes the handle out of the registry and returns its reader (null when there was none).
Reader removeReader(jlong handle);

// The reader last opened, closed or shown: a note that no call reads (0 after a close).
void noteReader(jlong handle);

}  // namespace orthoview
