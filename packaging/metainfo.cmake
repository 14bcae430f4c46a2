# Writes the AppStream data from its template (cmake -P), with the window's
# pictures in docs/ as its screenshots when they are published somewhere.
#
#   -DTEMPLATE=  the .metainfo.xml.in
#   -DOUTPUT=    the .metainfo.xml to write
#   -DDOCS=      the folder holding the pictures
#   -DSCREENSHOT_URL=  where that folder is served over https; empty for none
#
# AppStream takes a screenshot only as a URL a software centre downloads,
# never as a file in the package, and the project has no host of its own
# yet: without a URL the data lists no screenshots rather than a link that
# leads nowhere. Whoever publishes docs/ names it at configure time
# (-DEJOURNAL_SCREENSHOT_URL=https://...).

# The pictures a software centre shows, the first its default, each with
# its caption in English and Bosnian.
set(pictures
    "main-window.png|A search's result, as the device sent it and decoded|Rezultat pretrage, onako kako ga je uređaj poslao i dekodiran"
    "open-archive.png|The journals the archive holds, opened without the device|Žurnali koje arhiva čuva, otvoreni bez uređaja"
    "find-in-result.png|Finding a text in the result|Traženje teksta u rezultatu")

set(EJOURNAL_SCREENSHOTS "")
if(SCREENSHOT_URL)
  if(NOT SCREENSHOT_URL MATCHES "^https://")
    message(FATAL_ERROR "The screenshots' URL must be https: ${SCREENSHOT_URL}")
  endif()
  string(REGEX REPLACE "/+$" "" base "${SCREENSHOT_URL}")
  string(APPEND EJOURNAL_SCREENSHOTS "  <screenshots>\n")
  set(type " type=\"default\"")
  foreach(picture IN LISTS pictures)
    string(REPLACE "|" ";" fields "${picture}")
    list(GET fields 0 file)
    list(GET fields 1 caption)
    list(GET fields 2 caption_bs)
    # A PNG's size stands in its IHDR chunk: width and height, 4 bytes
    # each, big-endian, from byte 16.
    file(READ "${DOCS}/${file}" signature LIMIT 8 HEX)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
      message(FATAL_ERROR "${DOCS}/${file} is not a PNG picture")
    endif()
    file(READ "${DOCS}/${file}" width OFFSET 16 LIMIT 4 HEX)
    file(READ "${DOCS}/${file}" height OFFSET 20 LIMIT 4 HEX)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    string(APPEND EJOURNAL_SCREENSHOTS
      "    <screenshot${type}>\n"
      "      <caption>${caption}</caption>\n"
      "      <caption xml:lang=\"bs\">${caption_bs}</caption>\n"
      "      <image type=\"source\" width=\"${width}\" height=\"${height}\">${base}/${file}</image>\n"
      "    </screenshot>\n")
    set(type "")
  endforeach()
  string(APPEND EJOURNAL_SCREENSHOTS "  </screenshots>\n")
endif()
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
