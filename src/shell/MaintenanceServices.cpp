/*
 * Keeps one borrowed pointer to the services; the returned previous pointer lets a caller put it
 * back.
 */
#include "shell/MaintenanceServices.h"

namespace {

MaintenanceServices* g_installed = nullptr;

}  // namespace

MaintenanceServices* maintenanceServices()
{
    return g_installed;
}

MaintenanceServices* setMaintenanceServices(MaintenanceServices* services)
{
    MaintenanceServices* previous = g_installed;
    g_installed = services;
    return previous;
}
