#pragma once

#include "GKOIPageBase.h"

// Proposes the default VST 2 folder in a field the user may edit or fill with a folder chooser.
// Next (event 0) stores the field's text in the model, Cancel reports 1 and Back 4.
class GKOIPageVSTPath : public GKOIPageBase
{
public:
    static constexpr int kFieldTag = 2;
    static constexpr int kBrowseTag = 3;

    GKOIPageVSTPath(WizardHost& host, InstallerBackend& backend);

    void valueChanged(int tag, float value, size_t item) override;

    // The view reports each edit of the field.
    void setFieldText(const std::string& text);
    // The folder chooser's answer.
    void folderChosen(const std::string& folder);

    std::string getFieldText() const;

protected:
    bool showFirstTime() override;

private:
    void browseForFolder();
    std::string defaultFolder() const;
};
