#include "VendorTypes.h"

#include "DemoDrivePlaces.h"

namespace vendorsim {

QList<NamedPlace> DemoNamedPlaces()
{
    QList<NamedPlace> named;
    for (const DemoDrivePlace& place : DemoDrivePlaces())
        named.append({place.Lat, place.Lon, DemoReverseGeoAnswer(place)});
    return named;
}

} // namespace vendorsim
