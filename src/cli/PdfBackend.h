#pragma once

#include "models/ReportPipeline.h"

#include <string>

/// What writes a report as a PDF file. The command-line layer has no renderer of its own: a
/// build with the desktop program registers the report renderer's, and `print` refuses without
/// one.
class TPdfBackend
{
public:
    virtual ~TPdfBackend() = default;
    /// Writes the report's pages, as printing lays them out on the request's paper, to a file
    /// (replaced whole or not at all).
    virtual void WritePdf(const TReportRequest& request, const std::string& fileName) = 0;
    /// The paper of the user's locale: Letter in the United States and Canada, A4 elsewhere.
    [[nodiscard]] virtual TPaper DefaultPaper() const = 0;
};

/// Registers the backend `print` uses (not owned; null for none).
void SetPdfBackend(TPdfBackend* backend);
