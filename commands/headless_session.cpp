#include "commands/headless_session.h"

HeadlessSession::HeadlessSession(HidPlatform& platform, Prompter& prompt, std::string_view vendor_id_text,
                                 std::string_view product_id_text)
    : m_VendorIdText(vendor_id_text),
      m_ProductIdText(product_id_text),
      m_VendorEdit(vendor_id_text),
      m_ProductEdit(product_id_text),
      m_Context{platform, m_Link, m_VendorEdit, m_ProductEdit, m_Log, prompt} {}

void HeadlessSession::Reset() {
    m_VendorEdit.SetText(m_VendorIdText);
    m_ProductEdit.SetText(m_ProductIdText);
    m_Sink.Content.clear();
}
