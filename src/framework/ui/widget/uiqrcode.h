#pragma once

#include "uiwidget.h"

// A widget that shows a QR code of its text as its image: one pixel a
// module with a light border, scaled to the widget by the image drawing.
class UIQrCode : public UIWidget
{
public:
    // Encodes the text with a border of that many modules (for this image
    // only); an empty text removes the image.
    void setCode(const std::string& code, int border);
    void setCodeBorder(int border);
    const std::string& getCode() const { return m_code; }
    int getCodeBorder() const { return m_codeBorder; }

protected:
    void applyCustomStyle(const ZBMLNodePtr& styleNode) override;

private:
    std::string m_code;
    int32_t m_codeBorder = 1;
};
