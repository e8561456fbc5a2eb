// Whether the device is the product the carried image is for, as far as the
// two names tell: the confirm window warns when they differ.
#pragma once

// True unless both names are known and differ. The image's name may list
// several products ("KIV-340/350", "KIV-63/KIV-61"; a part that starts with a
// digit takes the first part's letters); the device matches any of them.
// Names are compared on their letters and digits alone, ignoring case, so
// "KIV-800" and "kiv800" are one product. An image of no known product
// ("ODM-Product") or a device that names none matches anything.
bool ProductsMatch(const char* deviceProduct, const char* imageProduct);
