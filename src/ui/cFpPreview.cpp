/*
 * Holds the run's grid-printing object and the replaceable factory that makes it; with none
 * installed, the plain base class is made.
 */
#include "ui/cFpPreview.h"

std::unique_ptr<cFpPreview> g_objFpPreview;

namespace {

FpPreviewFactory& installedFactory()
{
    static FpPreviewFactory factory;
    return factory;
}

}  // namespace

void setFpPreviewFactory(FpPreviewFactory factory)
{
    installedFactory() = std::move(factory);
}

std::unique_ptr<cFpPreview> createFpPreview()
{
    if (installedFactory())
        return installedFactory()();
    return std::make_unique<cFpPreview>();
}
