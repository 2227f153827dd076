# Fails when libarchive's configure step did not find Windows CNG, which it needs for AES.
file(STRINGS "${CACHE}" found REGEX "^HAVE_BCRYPT_H:INTERNAL=1$")
if(NOT found)
  message(FATAL_ERROR "libarchive was configured without CNG (bcrypt.h): AES archives would not open")
endif()
