#pragma once
// The end-user licence agreement that the first page shows.
#include <QString>

QString LicenceAgreementText();
