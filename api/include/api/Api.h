// Every export of the api library, family by family.
#pragma once

#include <api/Types.h>
#include <api/Library.h>
#include <api/Events.h>
#include <api/Functions.h>
#include <api/Crypto.h>
#include <api/Settings.h>
#include <api/Device.h>
#include <api/Phrases.h>
#include <api/Countries.h>
#include <api/Icons.h>
#include <api/Handles.h>
#include <api/DataMaps.h>
#include <api/Profile.h>
#include <api/Services.h>
#include <api/Contacts.h>
#include <api/Groups.h>
#include <api/Messages.h>
#include <api/Location.h>
#include <api/Names.h>
#include <api/Connection.h>
#include <api/MapTiles.h>
#include <api/OwnedHandle.h>
#include <api/OwnedSubscription.h>
