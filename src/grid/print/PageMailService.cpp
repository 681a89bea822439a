/*
 * Holds one service pointer for the program; setting another replaces it without deleting.
 */
#include "grid/print/PageMailService.h"

namespace {

PageMailService* g_service = nullptr;

}  // namespace

PageMailService* pageMailService()
{
    return g_service;
}

void setPageMailService(PageMailService* service)
{
    g_service = service;
}
