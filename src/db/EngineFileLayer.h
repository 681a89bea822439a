#pragma once
#include <sqlite3.h>

/// What the pieces of the engine file layer (EngineFiles) share: the layer's file of each file the engine
/// opened through it. The layer's methods pass everything on to the system's layer (EngineFiles.cpp), and
/// call on the judge of what stands under the names (EngineFileNames) where they step in.
namespace EngineFileLayer {

/// A file the engine opened through the layer: the lower layer's file follows it in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* lower;
};

/// The system's layer that this one passes on to; null before the layer is installed.
sqlite3_vfs* lower();

}  // namespace EngineFileLayer
