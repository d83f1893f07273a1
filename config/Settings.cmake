# Build-time settings of Vantorel: the fixed secrets and names the program and its data tools share.
# This is the one place they are written; code reads them from the generated VantorelSettings.h.

# Password of the options file "userData/settings.dat" (33 characters).
set(VANTOREL_OPTIONS_PASSWORD "We?nT5u5#_ohXJMCGkwDwml8&Vgobuvb3")
# Password of the game data file "userData/save.dat" (38 characters).
set(VANTOREL_SAVE_PASSWORD "GHQqny^I7gK1*utDz^2vlini^pL#hc4gbFu+?A")
# Password of the audio-form theme files "data/themes/*.wth" (24 letters and digits).
set(VANTOREL_THEME_PASSWORD "PDiXW1OWmvN7EU3iLBZ8Zz4v")
# Secret mixed into the password that each sound file's name derives.
set(VANTOREL_SOUND_PASSWORD_SECRET "ZnVuJS3fhyoN66Df2Lj5qOEh5VaOUYMh")
# Integrity constant of the install manifest "data/state.dat" (60 letters and digits), shared
# with the tool that writes manifests: only files made with it are accepted.
set(VANTOREL_MANIFEST_INTEGRITY_CONSTANT "cy4fcwBWhVPoSzGpWUN9ystpAgw49rQcSQ47pyDZhyiNUrEQocF9SvcwIoDU")
# Name of the single-instance lock.
set(VANTOREL_INSTANCE_NAME "Vantorel")
# Address of the makers' update web service (scheme and host, no trailing "/"); the updater only
# ever speaks HTTPS to it.
set(VANTOREL_UPDATE_ENDPOINT "https://updates.tarnovia.example")
