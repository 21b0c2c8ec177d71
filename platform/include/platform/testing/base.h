// Placeholder: filled by the work that builds this area.
#pragma once
