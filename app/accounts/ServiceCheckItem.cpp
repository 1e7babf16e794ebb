#include "accounts/ServiceCheckItem.h"

#include <api/Api.h>
#include <common/TextConversion.h>
#include <toolkit/ListControl.h>

namespace {

std::u16string LabelOf(ServiceHandle service)
{
    ServiceData record = ServiceDataOf(service);
    std::string network = QV_GetPhrase("application name");
    if (record.type) {
        ServiceTypeData type = ServiceTypeDataOf(record.type);
        network = type.code ? type.code : "";
    }
    return Utf8ToWide((network + " - " + (record.userName ? record.userName : "")).c_str());
}

}

ServiceCheckItem::ServiceCheckItem(ListControl* list, ServiceHandle service, bool checked)
    : CheckItem(list, LabelOf(service), Selectable(service), checked)
    , m_service(OwnedService::Share(service))
{
    m_subscription.Reset(QV_ServiceSubscribe(&ServiceCheckItem::OnServiceChanged, m_service.Get(), this));
}

bool ServiceCheckItem::Selectable(ServiceHandle service)
{
    ServiceData record = ServiceDataOf(service);
    return record.state != kPresenceOffline && record.state != kServiceStateDropped
        && record.autoConnect != kPresenceOffline;
}

intptr_t ServiceCheckItem::OnServiceChanged(void* context, void*)
{
    auto* item = static_cast<ServiceCheckItem*>(context);
    const bool selectable = Selectable(item->m_service.Get());
    if (selectable != item->isEnabled) {
        item->isEnabled = selectable;
        if (item->m_list)
            item->m_list->Refresh();
    }
    return 0;
}
