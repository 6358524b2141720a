/*
 * Resets the Pelkor settings image to factory values for the areas flagged by the six booleans,
 * passing ApplyFactorySettings the current time and the installation's factory PIN.
 */
#include "device/VigilnavPelkor.h"
#include "config/InstallationSettings.h"
#include "settings/FactorySettings.h"

void TVigilPelkor::PelkorEEFactorySetting(bool area1, bool area2, bool area3, bool area4, bool area5, bool area6,
                                          bool SaveStuff)
{
    ApplyFactorySettings(PelkorEE, {area1, area2, area3, area4, area5, area6}, SaveStuff,
                         QDateTime::currentDateTime(), ParseFactoryPin(Installation.FactoryPin));
}
