{# The new-files report as movra writes it when no newFilesTemplate is set.}
{each area}

>Area : {area.name}{if area.description} : {area.description}{end}
 -----------------------------------------------------------------------------
{each file}
{if file.name fits 12}
 {file.name:-12} {file.size:9} \
{else}
 {file.name}
{file.size:23} \
{end}
{each line}
{if not first}                        {end}{line|wrap(54,24,50)}
{end}
{if reportOrigin}
                        Orig: {file.origin}
{end}
{if not file.description}

{end}
{end}
 -----------------------------------------------------------------------------
 {area.bytes} bytes in {area.files} file(s)
{end}
