{# The notice of a new file area as movra writes it when no newAreaTemplate is set.}

 {#}
New filearea: {area.name}

Description : {area.description}
